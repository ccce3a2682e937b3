#include "ContentStyle.h"

namespace ContentStyle {

namespace {

// Kept small: it travels with every page of a release.
constexpr char css[] =
    // The viewer's page has no padding of its own.
    ".lorebook-page{padding:1.25rem 1.75rem 2.5rem;"
    "--lb-kw:#cf222e;--lb-ty:#953800;--lb-st:#0a3069;--lb-co:#6e7781;--lb-pp:#8250df;"
    "--lb-nu:#0550ae;--lb-fn:#8250df;--lb-tg:#116329;--lb-tx:#1f2328;--lb-op:#57606a}"
    "[data-bs-theme=dark] .lorebook-page{"
    "--lb-kw:#ff7b72;--lb-ty:#ffa657;--lb-st:#a5d6ff;--lb-co:#8b949e;--lb-pp:#d2a8ff;"
    "--lb-nu:#79c0ff;--lb-fn:#d2a8ff;--lb-tg:#7ee787;--lb-tx:#e6edf3;--lb-op:#9198a1}"
    // Links keep the underscores of code names visible; a link without an address is text.
    ".lorebook-page a{text-underline-offset:.2em}"
    ".lorebook-page a:not([href]){color:inherit;text-decoration:none}"
    ".lorebook-page :is(a code,pre a,.fragment a,a.el,a.reference){text-decoration:none}"
    ".lorebook-page img{max-width:100%;height:auto}"
    ".lorebook-page dd{margin-left:1.5rem}"
    ".lorebook-page .alert>:last-child{margin-bottom:0}"
    ".lorebook-page summary{color:var(--bs-secondary-color);margin:.25rem 0}"
    // Tables written without a class (Markdown, plain HTML) read like Bootstrap's tables.
    ".lorebook-page table:not([class]){margin-bottom:1rem;border-collapse:collapse}"
    ".lorebook-page table:not([class]) :is(th,td){padding:.25rem .5rem;"
    "border-bottom:1px solid var(--bs-border-color)}"
    // Code: monospaced, indentation kept, scrolled rather than wrapped.
    ".lorebook-page pre{white-space:pre;overflow-x:auto;font-size:.875em}"
    // A highlighter's block inside a block of the page (gi-docgen's declarations) is one.
    ".lorebook-page pre pre{font-size:1em;padding:0;margin:0}"
    ".lorebook-page div.fragment{font-family:var(--bs-font-monospace);font-size:.875em;"
    "background:var(--bs-secondary-bg);border-radius:var(--bs-border-radius);padding:.5em;"
    "margin-bottom:1rem;overflow-x:auto}"
    ".lorebook-page div.fragment div.line{white-space:pre;min-height:1.3em}"
    ".lorebook-page :is(.lineno,.linenos){color:var(--bs-secondary-color);user-select:none;"
    "-webkit-user-select:none;display:inline-block;text-align:right;padding-right:.5em;"
    "margin-right:.75em;border-right:1px solid var(--bs-border-color)}"
    ".lorebook-page .highlighttable td{padding:0;vertical-align:top}"
    ".lorebook-page .highlight .hll{background:var(--bs-warning-bg-subtle)}"
    // Code a page carries inline (a wiki's declarations) reads as code; a paragraph the wiki
    // put inside it only breaks its lines.
    ".lorebook-page span.highlight{font-family:var(--bs-font-monospace);font-size:.875em}"
    ".lorebook-page span.highlight p{margin:0}"
    // The token classes of our highlighter, onto which the import maps every other
    // highlighter's (CodeClasses.h).
    ".highlight .k{color:var(--lb-kw)}"
    ".highlight :is(.kt,.nc,.nv){color:var(--lb-ty)}"
    ".highlight :is(.s,.se){color:var(--lb-st)}"
    ".highlight :is(.c,.cs){color:var(--lb-co);font-style:italic}"
    ".highlight .cp{color:var(--lb-pp)}"
    ".highlight :is(.m,.nb,.na,.si,.ss){color:var(--lb-nu)}"
    ".highlight :is(.nf,.nd,.nl){color:var(--lb-fn)}"
    ".highlight :is(.nt,.sr,.gi){color:var(--lb-tg)}"
    ".highlight .o{color:var(--lb-op)}"
    ".highlight .p{color:var(--lb-tx)}"
    ".highlight .gu{color:var(--lb-co);font-weight:600}"
    ".highlight :is(.gd,.gr){color:var(--lb-kw)}.highlight .ge{font-style:italic}"
    ".highlight .gs{font-weight:600}"
    // API signatures (Sphinx) and member blocks (Doxygen).
    ".lorebook-page dt.sig{font-family:var(--bs-font-monospace);font-size:.9em;"
    "background:var(--bs-tertiary-bg);border-left:3px solid var(--bs-primary);"
    "padding:.2em .5em;margin-top:1rem}"
    ".lorebook-page .sig-name{font-weight:600}"
    ".lorebook-page .versionmodified{font-style:italic}"
    ".lorebook-page .memtitle{font-size:1.15rem;margin-top:1.75rem}"
    ".lorebook-page .memproto{font-family:var(--bs-font-monospace);font-size:.875em;"
    "background:var(--bs-tertiary-bg);border:1px solid var(--bs-border-color);"
    "border-radius:var(--bs-border-radius) var(--bs-border-radius) 0 0;padding:.4em .6em}"
    ".lorebook-page .memdoc{border:1px solid var(--bs-border-color);border-top:0;"
    "border-radius:0 0 var(--bs-border-radius) var(--bs-border-radius);padding:.5em 1em;"
    "margin-bottom:1rem}"
    ".lorebook-page :is(.memname,.memberdecls) td{padding:.1em .4em;vertical-align:top}"
    ".lorebook-page :is(.memItemLeft,.memItemRight,.memTemplItemLeft,.memTemplItemRight)"
    "{font-family:var(--bs-font-monospace);font-size:.875em}"
    ".lorebook-page .memItemLeft{text-align:right;white-space:nowrap}"
    ".lorebook-page .mdescRight{color:var(--bs-secondary-color);font-size:.875em}"
    ".lorebook-page .memSeparator{line-height:.25em;"
    "border-bottom:1px solid var(--bs-border-color-translucent)}"
    ".lorebook-page .paramname{font-style:italic}";

} // namespace

const QByteArray& stylesheet() {
    static const QByteArray text = QByteArray::fromRawData(css, sizeof css - 1);
    return text;
}

QByteArray wrap(QByteArrayView content) {
    static const QByteArray before =
        "<style>" + stylesheet() + "</style>\n<div class=\"" + PageClass + "\">\n";
    static const QByteArray after = "\n</div>";
    QByteArray page;
    page.reserve(before.size() + content.size() + after.size());
    page.append(before).append(content).append(after);
    return page;
}

} // namespace ContentStyle
