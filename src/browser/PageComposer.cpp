/*
 * Builds the HTML the viewer loads. A fixed template receives the header (a
 * Content-Security-Policy meta tag, the stylesheet and the mark script) and the colour mode. The
 * template is then split at the content placeholder into a before part and an after part, which
 * frameFor caches per mode. compose joins those parts around the release's content and, when there
 * is search text, a script that highlights it. The remaining functions make short scripts for a
 * loaded page, escaping the text they carry into string literals.
 */
#include "PageComposer.h"

#include <QStringList>

#include <cmath>

namespace {

// Placeholders of pageTemplate: the header's first occurrence is replaced, the mode's every one,
// and the page is split at the first content one.
constexpr QByteArrayView HeaderPlaceholder("%header%");
constexpr QByteArrayView ModePlaceholder("%colorMode%");
constexpr QByteArrayView ContentPlaceholder("%content%");

// The mode text stands in an attribute value; escaping keeps an odd stored mode from ending it.
QByteArray attributeEscaped(QByteArrayView text) {
    // toHtmlEscaped turns quotes and angle brackets into entities, so a stored mode such as a"b
    // becomes a&quot;b and stays inside the attribute.
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

} // namespace

const QByteArray& PageComposer::pageTemplate() {
    // The content placeholder stands just after the back-to-top anchor at the start of the body.
    static const QByteArray text = QByteArrayLiteral(
        "<!doctype html>\n"
        "<html lang=\"en\" data-bs-theme=\"%colorMode%\">\n"
        "  <head>\n"
        "    <meta charset=\"utf-8\">\n"
        "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "    %header%\n"
        "    <style>\n"
        "       body {padding:0px}\n"
        "       pre {\n"
        "         background: var(--bs-secondary-bg);\n"
        "         border-radius: var(--bs-border-radius);\n"
        "         border-color: var(--bs-border-color);\n"
        "         padding: 0.5em;\n"
        "       }\n"
        "    </style>\n"
        "  </head>\n"
        "  <body><a id=\"tesseldocs_backtotop\"></a>\n"
        "%content%\n"
        "  </body>\n"
        "</html>");
    return text;
}

const QByteArray& PageComposer::contentSecurityPolicy() {
    // The page's own scripts run as they always did (the inline highlighter, a release's inline
    // scripts, eval included); what the policy takes away is every address they could reach.
    static const QByteArray policy = QByteArrayLiteral(
        "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval'; "
        "style-src 'unsafe-inline'; img-src data: blob:; font-src data:; media-src data: blob:; "
        "form-action 'none'; base-uri 'none'");
    return policy;
}

QByteArray PageComposer::headerText(QByteArrayView bootstrapCss, QByteArrayView markJs) {
    QByteArray header;
    header.reserve(bootstrapCss.size() + markJs.size() + 320);
    // The policy comes first in the head, because a policy given by a meta tag covers only what
    // follows it; default-src 'none' then blocks every fetch not named, and images, fonts and
    // media come only from data: or blob: addresses.
    header.append("<meta http-equiv=\"Content-Security-Policy\" content=\"")
        .append(contentSecurityPolicy())
        .append("\">");
    header.append("<style>").append(bootstrapCss).append("</style>");
    header.append("<script>\n").append(markJs).append("\n</script>");
    return header;
}

QByteArray PageComposer::modeText(const QString& colorMode, bool systemIsDark) {
    // Auto follows the system; any other mode is lowercased as it is, so "Dark" gives "dark" and
    // "Sepia" gives "sepia".
    if (colorMode.compare(QLatin1String("Auto"), Qt::CaseInsensitive) != 0)
        return colorMode.toLower().toUtf8();
    return systemIsDark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
}

nlohmann::ordered_json PageComposer::highlightOptions(const QString& searchText) {
    nlohmann::ordered_json keywords = nlohmann::ordered_json::array();
    // Each comma-separated piece is one keyword as written, spaces kept: "foo bar,baz" gives ["foo
    // bar", "baz"], and separateWordSearch then lets the mark script match "foo" and "bar" apart.
    for (const QString& piece : searchText.split(QLatin1Char(',')))
        keywords.push_back(piece.toStdString());
    nlohmann::ordered_json options;
    options["keyword"] = std::move(keywords);
    options["mark"] = "span";
    options["className"] = "text-bg-warning";
    options["separateWordSearch"] = true;
    // The search counts words as a reader sees them, also where markup splits them
    // ("as<span>yn</span>cio"): the highlight finds them there too.
    options["acrossElements"] = true;
    return options;
}

QByteArray PageComposer::highlightScript(const QString& searchText) {
    QByteArray script;
    script.append("<script>\n");
    script.append("  (function() {\n");
    // The highlight runs 100 ms after this script is parsed; window.markInstance is made once per
    // window and then reused.
    script.append("    setTimeout(() => {\n");
    script.append("      let options = ").append(scriptSafeJson(highlightOptions(searchText)));
    script.append(";\n");
    script.append(
        "      if (!window.markInstance) window.markInstance = new Mark(document.body);\n");
    script.append("      window.markInstance.mark(options.keyword, options);\n");
    script.append("    }, 100);\n");
    script.append("  })();\n");
    script.append("</script>");
    return script;
}

QByteArray PageComposer::scriptSafeJson(const nlohmann::ordered_json& value) {
    // Compact output, non-ASCII kept as UTF-8, and invalid UTF-8 replaced rather than thrown on.
    const std::string json = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    QByteArray safe;
    safe.reserve(qsizetype(json.size()) + 16);
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            safe.append("\\u003c");
        } else if (c == '>') {
            safe.append("\\u003e");
        } else if (c == '&') {
            safe.append("\\u0026");
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            // Line and paragraph separators end a line in older script parsers.
            safe.append(json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029");
            i += 2;
        } else {
            safe.append(c);
        }
    }
    return safe;
}

QString PageComposer::javaScriptStringContent(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\'':
            escaped += QLatin1String("\\'");
            break;
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '<':
            escaped += QLatin1String("\\u003c");
            break;
        case '>':
            escaped += QLatin1String("\\u003e");
            break;
        case 0x2028:
            escaped += QLatin1String("\\u2028");
            break;
        case 0x2029:
            escaped += QLatin1String("\\u2029");
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

// Example: the id a'b gives document.getElementById('a\'b')?.scrollIntoView();
QString PageComposer::scrollIntoViewScript(const QString& elementId) {
    // A page without the element (one still being replaced, a stale section) stays put.
    return QLatin1String("document.getElementById('") + javaScriptStringContent(elementId) +
           QLatin1String("')?.scrollIntoView();");
}

QString PageComposer::themeScript(const QString& theme) {
    return QLatin1String("document.documentElement.setAttribute('data-bs-theme', '") +
           javaScriptStringContent(theme) + QLatin1String("');");
}

QString PageComposer::scrollToOffsetScript(double offset) {
    // A NaN or infinite offset becomes 0, which keeps the script valid.
    return QStringLiteral("window.scrollTo(0, %1);").arg(std::isfinite(offset) ? offset : 0.0);
}

QString PageComposer::scrollByScript(double pixels) {
    return QStringLiteral("window.scrollBy(0, %1);").arg(std::isfinite(pixels) ? pixels : 0.0);
}

PageComposer::PageComposer(QByteArray header) : mHeader(std::move(header)) {}

const PageComposer::Frame& PageComposer::frameFor(QByteArrayView modeText) const {
    // Keyed by the escaped mode; the reference returned lasts until a later call clears the cache.
    const QByteArray mode = attributeEscaped(modeText);
    auto found = mFrames.find(mode);
    if (found != mFrames.end())
        return found->second;

    QByteArray page = pageTemplate();
    const qsizetype header = page.indexOf(HeaderPlaceholder);
    if (header >= 0)
        page.replace(header, HeaderPlaceholder.size(), mHeader);
    page.replace(ModePlaceholder.toByteArray(), mode);
    Frame frame;
    const qsizetype content = page.indexOf(ContentPlaceholder);
    // Without a content placeholder the whole page is the before part, so compose appends the
    // content at its end.
    if (content >= 0) {
        frame.before = page.left(content);
        frame.after = page.mid(content + ContentPlaceholder.size());
    } else {
        frame.before = page;
    }
    // Only a few modes ever occur; an odd stored one must not let the cache grow without end.
    if (mFrames.size() > 8)
        mFrames.clear();
    // After a clear only the new frame remains; at most nine are held before that happens.
    return mFrames.emplace(mode, std::move(frame)).first->second;
}

QByteArray PageComposer::compose(QByteArrayView modeText, QByteArrayView content,
                                 const QString& searchText) const {
    const Frame& frame = frameFor(modeText);
    // The highlight script follows the content inside the body, so the content is parsed before it
    // runs.
    const QByteArray script = searchText.isEmpty() ? QByteArray() : highlightScript(searchText);
    QByteArray page;
    // Reserved in full so the four appends copy only once.
    page.reserve(frame.before.size() + content.size() + script.size() + frame.after.size());
    page.append(frame.before).append(content).append(script).append(frame.after);
    return page;
}
