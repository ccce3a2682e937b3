#include "PageConverter.h"

#include "ArticleExtractor.h"
#include "ArticleLook.h"
#include "CategoryRows.h"
#include "HtmlNodes.h"

#include <QSet>

#include <cmark.h>

#include <memory>

using namespace HtmlNodes;

namespace {

// Replaces a frame (iframe, object, embed) by a picture of the address given.
void showFrameAsPicture(xmlNode* frame, const QString& address) {
    xmlNode* picture = xmlNewDocNode(frame->doc, nullptr, asXml("img"), nullptr);
    setAttribute(picture, "src", address);
    for (const char* size : {"width", "height"})
        if (const std::optional<QString> value = attribute(frame, size))
            setAttribute(picture, size, *value);
    setAttribute(picture, "alt", QString());
    xmlAddPrevSibling(frame, picture);
    remove(frame);
}

// Gives h2 headings the anchors the viewer scrolls to and rewrites the addresses of links,
// pictures and frames below `top`; the page then holds the serialised children of `top`.
void finish(xmlDoc* doc, xmlNode* top, const PageConverter::Rewrites& rewrites,
            PageConverter::Page& page) {
    QSet<QString> ids;
    for (xmlNode* node = top; node; node = nextInWalk(node, top))
        if (const xmlChar* id = valueInPlace(node, "id"))
            ids.insert(fromXml(id));

    for (xmlNode* node = top; node;) {
        if (node->type != XML_ELEMENT_NODE) {
            node = nextInWalk(node, top);
            continue;
        }
        if (headingLevel(node) > 0 && page.title.isEmpty())
            page.title = readerText(node);
        if (headingLevel(node) == 2) {
            const QString key = readerText(node);
            if (!key.isEmpty() && !page.sections.contains(key.toStdString())) {
                page.sections[key.toStdString()] = nlohmann::ordered_json::object();
                const QString anchor = CategoryRows::sectionAnchorId(key);
                if (!ids.contains(anchor)) {
                    ids.insert(anchor);
                    if (!attribute(node, "id")) {
                        setAttribute(node, "id", anchor);
                    } else {
                        // The heading keeps the id the page's own links use, and an empty
                        // mark inside it carries the one the viewer scrolls to.
                        xmlNode* mark = xmlNewDocNode(node->doc, nullptr, asXml("a"), nullptr);
                        setAttribute(mark, "id", anchor);
                        if (node->children)
                            xmlAddPrevSibling(node->children, mark);
                        else
                            xmlAddChild(node, mark);
                    }
                }
            }
        }
        const auto rewrite = [&](const char* name, const auto& rewriter) {
            if (!rewriter)
                return std::optional<QString>();
            const std::optional<QString> value = attribute(node, name);
            return value ? rewriter(*value) : std::optional<QString>();
        };
        if (isElement(node, "a") || isElement(node, "area")) {
            if (const std::optional<QString> replaced = rewrite("href", rewrites.link))
                setAttribute(node, "href", *replaced);
        } else if (isElement(node, "img")) {
            if (const std::optional<QString> replaced = rewrite("src", rewrites.image)) {
                if (replaced->isEmpty()) {
                    // Left out: its words stay where the picture was.
                    const QString alt = attribute(node, "alt").value_or(QString()).trimmed();
                    if (!alt.isEmpty())
                        xmlAddPrevSibling(
                            node, xmlNewDocText(node->doc, asXml(alt.toUtf8().constData())));
                    xmlNode* next = nextInWalk(node, top, false);
                    remove(node);
                    node = next;
                    continue;
                }
                setAttribute(node, "src", *replaced);
                // Other sizes of the picture are files that are not embedded.
                xmlUnsetProp(node, asXml("srcset"));
            }
        } else if (isElement(node, "iframe") || isElement(node, "object") ||
                   isElement(node, "embed")) {
            const char* name = isElement(node, "object") ? "data" : "src";
            if (const std::optional<QString> replaced = rewrite(name, rewrites.frame)) {
                xmlNode* next = nextInWalk(node, top, false);
                if (replaced->isEmpty())
                    remove(node);
                else
                    showFrameAsPicture(node, *replaced);
                node = next;
                continue;
            }
        }
        node = nextInWalk(node, top);
    }
    page.content = serializeChildren(doc, top);
}

} // namespace

bool looksLikeText(const QByteArray& bytes) {
    return !bytes.contains('\0');
}

PageConverter::PageConverter(Rewrites rewrites) : mRewrites(std::move(rewrites)) {}

PageConverter::Page PageConverter::fromHtml(const QByteArray& html, bool knownUtf8) const {
    const Document doc = parse(html, knownUtf8);
    Page page;
    if (!doc)
        return page;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* body = findElement(root, [](xmlNode* node) { return isElement(node, "body"); });
    if (!body)
        return page;
    finish(doc.get(), body, mRewrites, page);
    return page;
}

PageConverter::Page PageConverter::fromDocumentationPage(const QByteArray& html, bool knownUtf8,
                                                         const PagePlace& place) const {
    Page page;
    page.generator = SiteGenerators::recognise(html);
    page.notDocumentation =
        SiteGenerators::notDocumentationReason(page.generator, place.relativePath);
    if (!page.notDocumentation.isEmpty())
        return page;
    const Document doc = parse(html, knownUtf8);
    if (!doc)
        return page;
    ArticleExtractor::Article article =
        ArticleExtractor::extract(doc.get(), page.generator, place.contentsPage);
    page.documentTitle = article.documentTitle;
    page.contents = std::move(article.contents);
    if (!article.root)
        return page;
    ArticleLook::apply(article.root);
    finish(doc.get(), article.root, mRewrites, page);
    // A page's title is its h1: lesser headings name its parts.
    page.title = article.heading;
    return page;
}

namespace {

constexpr int markdownOptions = CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8;

struct NodeFree {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterFree {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

// Walks every node of a Markdown document, each once, on entering it.
template <typename Visit> void forEachNode(cmark_node* document, Visit visit) {
    std::unique_ptr<cmark_iter, IterFree> iter(cmark_iter_new(document));
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;)
        if (event == CMARK_EVENT_ENTER)
            visit(cmark_iter_get_node(iter.get()));
}

bool holdsRawHtml(cmark_node* document) {
    bool found = false;
    forEachNode(document, [&](cmark_node* node) {
        const cmark_node_type type = cmark_node_get_type(node);
        found = found || type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE;
    });
    return found;
}

// A heading's text as the HTML reader would give it: its text and code, without the
// alternative text of pictures.
QString markdownHeadingText(cmark_node* heading) {
    QString text;
    for (cmark_node* node = cmark_node_first_child(heading); node;) {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE)
            text += QString::fromUtf8(cmark_node_get_literal(node));
        else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
            text += QLatin1Char(' ');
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
    return text.simplified();
}

} // namespace

PageConverter::Page PageConverter::fromMarkdown(const QByteArray& markdown) const {
    std::unique_ptr<cmark_node, NodeFree> document(
        cmark_parse_document(markdown.constData(), size_t(markdown.size()), markdownOptions));
    if (holdsRawHtml(document.get())) {
        // HTML written into the page may hold links, pictures and headings of its own: the
        // page is read as HTML then, like any HTML page.
        char* rendered = cmark_render_html(document.get(), markdownOptions);
        QByteArray html("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>");
        html.append(rendered);
        html.append("</body></html>");
        free(rendered);
        return fromHtml(html, true);
    }

    // Plain Markdown is rewritten on its own tree, which is several times quicker than
    // reading the rendered page back.
    Page page;
    QStringList h2Ids; // one per h2 in page order; empty where the heading gets no id
    QSet<QString> ids;
    forEachNode(document.get(), [&](cmark_node* node) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_HEADING: {
            const QString text = markdownHeadingText(node);
            if (page.title.isEmpty())
                page.title = text;
            if (cmark_node_get_heading_level(node) != 2)
                break;
            QString id;
            if (!text.isEmpty() && !page.sections.contains(text.toStdString())) {
                page.sections[text.toStdString()] = nlohmann::ordered_json::object();
                const QString anchor = CategoryRows::sectionAnchorId(text);
                if (!ids.contains(anchor)) {
                    ids.insert(anchor);
                    id = anchor;
                }
            }
            h2Ids << id;
            break;
        }
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE: {
            const auto& rewriter =
                cmark_node_get_type(node) == CMARK_NODE_LINK ? mRewrites.link : mRewrites.image;
            if (!rewriter)
                break;
            if (const std::optional<QString> replaced =
                    rewriter(QString::fromUtf8(cmark_node_get_url(node))))
                cmark_node_set_url(node, replaced->toUtf8().constData());
            break;
        }
        default:
            break;
        }
    });

    char* rendered = cmark_render_html(document.get(), markdownOptions);
    const QByteArray html(rendered);
    free(rendered);
    // Without raw HTML every "<h2>" of the rendering is one of the headings, in order.
    page.content.reserve(html.size() + h2Ids.size() * 32);
    qsizetype from = 0;
    for (const QString& id : h2Ids) {
        const qsizetype at = html.indexOf("<h2>", from);
        if (at < 0)
            break;
        page.content.append(html.constData() + from, at - from);
        page.content.append(id.isEmpty() ? QByteArray("<h2>")
                                         : "<h2 id=\"" + id.toHtmlEscaped().toUtf8() + "\">");
        from = at + 4;
    }
    page.content.append(html.constData() + from, html.size() - from);
    return page;
}
