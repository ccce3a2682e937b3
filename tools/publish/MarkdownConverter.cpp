#include "MarkdownConverter.h"

#include "CodeHighlighter.h"
#include "HeadingSlugs.h"
#include "PageCleaner.h"
#include "RawHtml.h"
#include "SectionAnchor.h"

#include <QSet>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>
#include <vector>

namespace {

constexpr int markdownOptions = CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8;
constexpr const char* githubExtensions[] = {"table", "strikethrough", "autolink", "tasklist"};

struct ParserFree {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeFree {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterFree {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};
using Parser = std::unique_ptr<cmark_parser, ParserFree>;
using Node = std::unique_ptr<cmark_node, NodeFree>;

Parser githubParser() {
    // Registering is not safe to race with a parse, so it happens once, before the first.
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    Q_UNUSED(registered);
    Parser parser(cmark_parser_new(markdownOptions));
    for (const char* name : githubExtensions)
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    return parser;
}

// Walks every node of a Markdown document, each once, on entering it.
template <typename Visit> void forEachNode(cmark_node* document, Visit visit) {
    std::unique_ptr<cmark_iter, IterFree> iter(cmark_iter_new(document));
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;)
        if (event == CMARK_EVENT_ENTER)
            visit(cmark_iter_get_node(iter.get()));
}

// A comment alone: it shows nothing and holds no link, so it does not make the page one that
// must be read as HTML (Node's docs put their metadata in comments on every page).
bool isCommentOnly(cmark_node* node) {
    const QByteArray html = QByteArray(cmark_node_get_literal(node)).trimmed();
    return html.startsWith("<!--") && html.indexOf("-->") == html.size() - 3;
}

// A heading's text as the HTML reader would give it: its text and code, without the
// alternative text of pictures or the markup of HTML in it. Line breaks are kept as such:
// the slug drops them, the title turns them into spaces.
QString headingText(cmark_node* heading) {
    QString text;
    for (cmark_node* node = cmark_node_first_child(heading); node;) {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE)
            text += QString::fromUtf8(cmark_node_get_literal(node));
        else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
            text += QLatin1Char('\n');
        cmark_node* next = type == CMARK_NODE_IMAGE ? nullptr : cmark_node_first_child(node);
        while (!next && node && node != heading) {
            next = cmark_node_next(node);
            if (!next) {
                node = cmark_node_parent(node);
                if (node == heading)
                    node = nullptr;
            }
        }
        node = next;
    }
    return text;
}

// Puts `replacement` where `node` is and frees `node`.
void replaceNode(cmark_node* node, cmark_node* replacement) {
    cmark_node_replace(node, replacement);
    cmark_node_free(node);
}

// The heading becomes a block holding one inline span that writes the heading's tag with its
// id around the heading's own content, which cmark then renders as it would have. (A block
// would write its tags on lines of their own, the span writes them where they stand.)
void giveHeadingId(cmark_node* heading, const QString& id, const QString& viewerAnchor) {
    const QByteArray level = QByteArray::number(cmark_node_get_heading_level(heading));
    QByteArray open = "<h" + level + " id=\"" + id.toHtmlEscaped().toUtf8() + "\">";
    if (!viewerAnchor.isEmpty())
        open += "<a id=\"" + viewerAnchor.toHtmlEscaped().toUtf8() + "\"></a>";
    cmark_node* span = cmark_node_new(CMARK_NODE_CUSTOM_INLINE);
    cmark_node_set_on_enter(span, open.constData());
    cmark_node_set_on_exit(span, ("</h" + level + ">").constData());
    while (cmark_node* child = cmark_node_first_child(heading))
        cmark_node_append_child(span, child);
    cmark_node* block = cmark_node_new(CMARK_NODE_CUSTOM_BLOCK);
    cmark_node_set_on_enter(block, "");
    cmark_node_set_on_exit(block, "");
    cmark_node_append_child(block, span);
    replaceNode(heading, block);
}

// A fenced block in a language the highlighter reads becomes its highlighted HTML; other
// code stays as cmark writes it, monospaced and escaped.
void highlightCode(cmark_node* code, CodeHighlighter& highlighter) {
    // The language is the info string's first word; what follows is for other tools.
    const QByteArray info = QByteArray(cmark_node_get_fence_info(code)).simplified();
    const QByteArray language = info.left(info.indexOf(' ') < 0 ? info.size() : info.indexOf(' '));
    const std::optional<QByteArray> html =
        highlighter.highlight(QByteArray(cmark_node_get_literal(code)), language);
    if (!html)
        return;
    cmark_node* block = cmark_node_new(CMARK_NODE_CUSTOM_BLOCK);
    cmark_node_set_on_enter(block, html->constData());
    cmark_node_set_on_exit(block, "");
    replaceNode(code, block);
}

} // namespace

MarkdownConverter::MarkdownConverter(const PageConverter& htmlReader,
                                     const PageConverter::Rewrites& rewrites)
    : mHtmlReader(htmlReader), mRewrites(rewrites) {}

PageConverter::Page MarkdownConverter::convert(const QByteArray& markdown) const {
    Parser parser = githubParser();
    cmark_parser_feed(parser.get(), markdown.constData(), size_t(markdown.size()));
    Node document(cmark_parser_finish(parser.get()));

    std::vector<cmark_node*> headings;
    std::vector<cmark_node*> codeBlocks;
    std::vector<cmark_node*> references; // links and pictures
    std::vector<cmark_node*> comments;
    RawHtml::Scan rawHtml;
    bool unsafeAddress = false;
    forEachNode(document.get(), [&](cmark_node* node) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_HEADING:
            headings.push_back(node);
            break;
        case CMARK_NODE_CODE_BLOCK:
            codeBlocks.push_back(node);
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            references.push_back(node);
            // An address a page may not hold ("javascript:", a data: page) is taken out by
            // the cleaning, which reads the page as HTML.
            if (!PageCleaner::allowsAddress(QString::fromUtf8(cmark_node_get_url(node)),
                                            cmark_node_get_type(node) == CMARK_NODE_LINK
                                                ? PageCleaner::AddressUse::Link
                                                : PageCleaner::AddressUse::Picture))
                unsafeAddress = true;
            break;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            if (isCommentOnly(node))
                comments.push_back(node);
            else
                RawHtml::scan(cmark_node_get_literal(node), rawHtml);
            break;
        default:
            break;
        }
    });

    PageConverter::Page page;
    // Ids first for every heading, so an h2's viewer anchor never takes an id a later heading
    // or the page's own HTML carries.
    HeadingSlugs slugs;
    std::vector<QString> texts;
    std::vector<QString> ids;
    QSet<QString> taken(rawHtml.ids.begin(), rawHtml.ids.end());
    for (cmark_node* heading : headings) {
        texts.push_back(headingText(heading));
        ids.push_back(slugs.next(texts.back()));
        taken.insert(ids.back());
    }
    for (size_t i = 0; i < headings.size(); ++i) {
        cmark_node* heading = headings[i];
        const QString text = texts[i].simplified();
        if (page.title.isEmpty())
            page.title = text;
        QString viewerAnchor;
        if (cmark_node_get_heading_level(heading) == 2 && !text.isEmpty() &&
            !page.sections.contains(text.toStdString())) {
            page.sections[text.toStdString()] = nlohmann::ordered_json::object();
            const QString anchor = sectionAnchorId(text);
            if (anchor != ids[i] && !taken.contains(anchor)) {
                taken.insert(anchor);
                viewerAnchor = anchor;
            }
        }
        giveHeadingId(heading, ids[i], viewerAnchor);
    }
    CodeHighlighter highlighter;
    for (cmark_node* code : codeBlocks)
        highlightCode(code, highlighter);

    const auto render = [&] {
        char* rendered = cmark_render_html(document.get(), markdownOptions,
                                           cmark_parser_get_syntax_extensions(parser.get()));
        QByteArray html(rendered);
        free(rendered);
        return html;
    };
    if (!rawHtml.textMarkupOnly || unsafeAddress) {
        // HTML written into the page may hold links, pictures and headings of its own: the
        // page is read as HTML then, like any HTML page, and its rewrites happen there.
        // HTML that only marks up text (keys, superscripts, tables, named places) needs none
        // of that and stays on the quicker way below.
        QByteArray html("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>");
        html.append(render());
        html.append("</body></html>");
        PageConverter::Page read = mHtmlReader.fromHtml(html, true);
        read.plainCode = highlighter.keptPlain();
        return read;
    }

    // Markdown without such HTML is finished on its own tree, which is several times quicker
    // than reading the rendered page back.
    for (cmark_node* node : references) {
        const auto& rewriter =
            cmark_node_get_type(node) == CMARK_NODE_LINK ? mRewrites.link : mRewrites.image;
        if (!rewriter)
            continue;
        if (const std::optional<QString> replaced =
                rewriter(QString::fromUtf8(cmark_node_get_url(node))))
            cmark_node_set_url(node, replaced->toUtf8().constData());
    }
    for (cmark_node* comment : comments) {
        cmark_node_unlink(comment);
        cmark_node_free(comment);
    }
    page.content = render();
    page.plainCode = highlighter.keptPlain();
    return page;
}
