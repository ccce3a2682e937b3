#include "PageConverter.h"

#include "CategoryRows.h"
#include "MarkdownConverter.h"

#include <QSet>
#include <QStringDecoder>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <memory>

namespace {

struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

QString fromXml(const xmlChar* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

const xmlChar* asXml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, asXml(name)) == 0;
}

bool isHeading(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE && node->name[0] != 0 &&
           (node->name[0] == 'h' || node->name[0] == 'H') && node->name[1] >= '1' &&
           node->name[1] <= '6' && node->name[2] == 0;
}

std::optional<QString> attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, asXml(name));
    if (!value)
        return std::nullopt;
    QString text = fromXml(value);
    xmlFree(value);
    return text;
}

// The next node of a depth-first walk over `top`'s descendants, or null at the end. Walking
// by links keeps a deeply nested page from exhausting the stack.
xmlNode* nextInWalk(xmlNode* node, const xmlNode* top, bool enterChildren = true) {
    if (enterChildren && node->children)
        return node->children;
    while (node && node != top) {
        if (node->next)
            return node->next;
        node = node->parent;
    }
    return nullptr;
}

// A heading's text as a reader sees it, without the permalink marks that documentation
// generators add inside headings (Sphinx's "headerlink" anchors show a pilcrow).
QString headingText(xmlNode* heading) {
    QString text;
    for (xmlNode* node = heading->children; node;) {
        if (node->type == XML_ELEMENT_NODE && attribute(node, "class")
                                                  .value_or(QString())
                                                  .split(QLatin1Char(' '))
                                                  .contains(QLatin1String("headerlink"))) {
            node = nextInWalk(node, heading, false);
            continue;
        }
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            text += fromXml(node->content);
        node = nextInWalk(node, heading);
    }
    return text.simplified();
}

QByteArray serializeChildren(xmlDoc* doc, xmlNode* parent) {
    xmlBuffer* buffer = xmlBufferCreate();
    xmlOutputBuffer* output = xmlOutputBufferCreateBuffer(buffer, nullptr);
    for (xmlNode* child = parent->children; child; child = child->next)
        htmlNodeDumpFormatOutput(output, doc, child, "UTF-8", 0);
    xmlOutputBufferClose(output);
    QByteArray bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                     xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes;
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

} // namespace

bool looksLikeText(const QByteArray& bytes) {
    return !bytes.contains('\0');
}

PageConverter::PageConverter(Rewrites rewrites) : mRewrites(std::move(rewrites)) {}

PageConverter::Page PageConverter::fromHtml(const QByteArray& html, bool knownUtf8) const {
    const char* encoding = knownUtf8 || isValidUtf8(html) ? "UTF-8" : nullptr;
    Document doc(htmlReadMemory(html.constData(), int(html.size()), nullptr, encoding,
                                HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                    HTML_PARSE_NONET));
    Page page;
    if (!doc)
        return page;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* body = nullptr;
    for (xmlNode* node = root; node; node = nextInWalk(node, root))
        if (isElement(node, "body")) {
            body = node;
            break;
        }
    if (!body)
        return page;

    QSet<QString> ids;
    for (xmlNode* node = body; node; node = nextInWalk(node, body))
        if (node->type == XML_ELEMENT_NODE)
            if (const std::optional<QString> id = attribute(node, "id"))
                ids.insert(*id);

    for (xmlNode* node = body; node; node = nextInWalk(node, body)) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (isHeading(node) && page.title.isEmpty())
            page.title = headingText(node);
        if (isElement(node, "h2")) {
            const QString key = headingText(node);
            if (!key.isEmpty() && !page.sections.contains(key.toStdString())) {
                page.sections[key.toStdString()] = nlohmann::ordered_json::object();
                const QString anchor = CategoryRows::sectionAnchorId(key);
                if (!ids.contains(anchor)) {
                    ids.insert(anchor);
                    const QByteArray anchorBytes = anchor.toUtf8();
                    if (!attribute(node, "id")) {
                        xmlSetProp(node, asXml("id"), asXml(anchorBytes.constData()));
                    } else {
                        // The heading keeps the id the page's own links use, and an empty
                        // mark inside it carries the one the viewer scrolls to.
                        xmlNode* mark = xmlNewDocNode(node->doc, nullptr, asXml("a"), nullptr);
                        xmlSetProp(mark, asXml("id"), asXml(anchorBytes.constData()));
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
                return;
            if (const std::optional<QString> value = attribute(node, name))
                if (const std::optional<QString> replaced = rewriter(*value))
                    xmlSetProp(node, asXml(name), asXml(replaced->toUtf8().constData()));
        };
        if (isElement(node, "a") || isElement(node, "area"))
            rewrite("href", mRewrites.link);
        else if (isElement(node, "img"))
            rewrite("src", mRewrites.image);
    }
    page.content = serializeChildren(doc.get(), body);
    return page;
}

PageConverter::Page PageConverter::fromMarkdown(const QByteArray& markdown) const {
    return MarkdownConverter(*this, mRewrites).convert(markdown);
}
