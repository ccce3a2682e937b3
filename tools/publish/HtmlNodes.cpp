/*
 * Parses HTML bytes with libxml2 into an owned document, then repairs the tree in one walk:
 * whatever the parser nested inside void elements is moved back after them, and elements nested
 * past MaxNesting are unwrapped into their parents. The remaining helpers read and edit that tree:
 * attribute lookups that read stored text in place, class-word tests, a depth-first walk by links,
 * the text a reader sees, removal, unwrapping and serialization of a node's children. Walks follow
 * parent and next links instead of recursing, and unwrap returns the node a walk must continue
 * from, which settleTree relies on.
 */
#include "HtmlNodes.h"

#include <QStringDecoder>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <cstring>

namespace HtmlNodes {

namespace {

// Decodes the whole buffer and reports only whether the decoder met an invalid sequence; the
// decoded text is thrown away.
bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Elements that never hold anything in HTML. The parser knows some of them only as elements
// that may omit their end tag, and puts all that follows into them.
bool isVoidElement(const xmlNode* node) {
    static constexpr const char* names[] = {"area", "base",  "br",     "col",    "embed",
                                            "hr",   "img",   "input",  "keygen", "link",
                                            "meta", "param", "source", "track",  "wbr"};
    // The name check compares names of element nodes only, so text or comment nodes never match.
    for (const char* name : names)
        if (isElement(node, name))
            return true;
    return false;
}

// Puts back after a void element what the parser put into it, and flattens what nests past
// MaxNesting. One walk, each node moved at most once.
int settleTree(xmlNode* root) {
    int flattened = 0;
    // Depth counts levels below root: root's children are at 1, so with MaxNesting 512 an element
    // at depth 513 that has children is unwrapped.
    int depth = 1;
    xmlNode* node = root->children;
    // From a node whose descendants are done: the next one at its level or above.
    const auto after = [&](xmlNode* done) -> xmlNode* {
        // Climbs to the nearest ancestor with a next sibling, lowering depth once per level;
        // reaching root ends the walk with null.
        while (done && done != root && !done->next) {
            done = done->parent;
            --depth;
        }
        return done && done != root ? done->next : nullptr;
    };
    while (node) {
        if (node->type == XML_ELEMENT_NODE && node->children) {
            if (isVoidElement(node)) {
                // Taking the last child each time and adding it right after node keeps the order:
                // children a, b, c end as node, a, b, c, and the walk then reaches them as node's
                // following siblings at the same depth.
                while (xmlNode* child = node->last) {
                    xmlUnlinkNode(child);
                    xmlAddNextSibling(node, child);
                }
            } else if (depth > MaxNesting) {
                xmlNode* parent = node->parent;
                ++flattened;
                // The node put in its place stands at the same depth and is examined again by the
                // continue, so a deep chain of single children is flattened one element per pass;
                // null means nothing is left at this level, and the walk resumes after the parent,
                // one level up.
                if (!(node = unwrap(node))) {
                    --depth;
                    node = after(parent);
                }
                continue;
            }
        }
        if (node->children) {
            node = node->children;
            ++depth;
        } else {
            node = after(node);
        }
    }
    return flattened;
}

} // namespace

Document parse(const QByteArray& html, bool knownUtf8, int* flattened) {
    // A null encoding leaves the choice to libxml2, which follows the page's own charset
    // declaration.
    const char* encoding = knownUtf8 || isValidUtf8(html) ? "UTF-8" : nullptr;
    // The parser's own limits (a text of 10 MB, 256 levels of nesting) stop it in the middle of
    // a page and lose the rest without a word; the page's size is bounded when it is read, and
    // its nesting here.
    Document doc(htmlReadMemory(html.constData(), int(html.size()), nullptr, encoding,
                                HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                    HTML_PARSE_NONET | XML_PARSE_HUGE));
    // Walking from the document itself puts the html element at depth 1; a failed or empty parse
    // counts 0.
    const int count = doc && doc->children ? settleTree(reinterpret_cast<xmlNode*>(doc.get())) : 0;
    if (flattened)
        *flattened = count;
    return doc;
}

QString fromXml(const xmlChar* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// The parser writes element and attribute names in lower case, as do the helpers here.
bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Null when the attribute has no child text, or when its value is stored as more than one node;
// the pointer stays valid only while the attribute is unchanged.
const xmlChar* valueInPlace(const xmlNode* node, const char* name) {
    if (node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next)
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0)
            return attr->children && attr->children->type == XML_TEXT_NODE && !attr->children->next
                       ? attr->children->content
                       : nullptr;
    return nullptr;
}

bool attributeIs(const xmlNode* node, const char* name, const char* value) {
    const xmlChar* stored = valueInPlace(node, name);
    return stored && std::strcmp(reinterpret_cast<const char*>(stored), value) == 0;
}

// Short-circuiting stops before reading past a one-letter name: "h3" gives 3, "hr" fails the digit
// test and gives 0.
int headingLevel(const xmlNode* node) {
    if (node->type != XML_ELEMENT_NODE || (node->name[0] != 'h' && node->name[0] != 'H') ||
        node->name[1] < '1' || node->name[1] > '6' || node->name[2] != 0)
        return 0;
    return node->name[1] - '0';
}

std::optional<QString> attribute(xmlNode* node, const char* name) {
    // xmlGetProp returns a copy the caller owns, freed once converted.
    xmlChar* value = xmlGetProp(node, asXml(name));
    if (!value)
        return std::nullopt;
    QString text = fromXml(value);
    xmlFree(value);
    return text;
}

bool hasClass(const xmlNode* node, const char* name) {
    const std::string_view wanted(name);
    return anyClass(node, [wanted](std::string_view word) { return word == wanted; });
}

bool hasAttribute(const xmlNode* node, const char* name) {
    if (node->type != XML_ELEMENT_NODE)
        return false;
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next)
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0)
            return true;
    return false;
}

void setAttribute(xmlNode* node, const char* name, const QString& value) {
    xmlSetProp(node, asXml(name), asXml(value.toUtf8().constData()));
}

void addClasses(xmlNode* node, const char* words) {
    const std::optional<QString> current = attribute(node, "class");
    // The current value is trimmed before the words are appended: " a b " plus "x y" becomes "a b
    // x y"; an absent or blank value becomes the words alone. Words already present are not
    // checked for.
    setAttribute(node, "class",
                 current && !current->trimmed().isEmpty()
                     ? current->trimmed() + QLatin1Char(' ') + QLatin1String(words)
                     : QString::fromLatin1(words));
}

xmlNode* nextInWalk(xmlNode* node, const xmlNode* top, bool enterChildren) {
    // With enterChildren false the node's subtree is skipped; climbing stops at top, so the walk
    // never leaves it.
    if (enterChildren && node->children)
        return node->children;
    while (node && node != top) {
        if (node->next)
            return node->next;
        node = node->parent;
    }
    return nullptr;
}

bool isPermalinkMark(const xmlNode* node) {
    return isElement(node, "a") &&
           (hasClass(node, "headerlink") || hasClass(node, "anchorjs-link") ||
            hasClass(node, "header-anchor") || hasClass(node, "anchor-link"));
}

QString readerText(xmlNode* element) {
    QString text;
    for (xmlNode* node = element->children; node;) {
        // Skipped subtrees add nothing; a br adds a space so the words around it stay apart once
        // simplified.
        if (isPermalinkMark(node) || isElement(node, "script") || isElement(node, "style")) {
            node = nextInWalk(node, element, false);
            continue;
        }
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            text += fromXml(node->content);
        else if (isElement(node, "br"))
            text += QLatin1Char(' ');
        node = nextInWalk(node, element);
    }
    return text.simplified();
}

void remove(xmlNode* node) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void removePicture(xmlNode* picture) {
    const QString alt = attribute(picture, "alt").value_or(QString()).trimmed();
    if (!alt.isEmpty())
        xmlAddPrevSibling(picture, xmlNewDocText(picture->doc, asXml(alt.toUtf8().constData())));
    remove(picture);
}

xmlNode* unwrap(xmlNode* element) {
    // Sibling and parent are taken first because the element is freed before the result is worked
    // out.
    xmlNode* before = element->prev;
    xmlNode* parent = element->parent;
    while (xmlNode* child = element->children) {
        xmlUnlinkNode(child);
        xmlAddPrevSibling(element, child);
    }
    remove(element);
    // With a previous sibling, its next is the first moved child, or whatever followed the
    // element; otherwise the parent's first child.
    return before ? before->next : parent->children;
}

QByteArray serializeChildren(xmlDoc* doc, xmlNode* parent) {
    xmlBuffer* buffer = xmlBufferCreate();
    xmlOutputBuffer* output = xmlOutputBufferCreateBuffer(buffer, nullptr);
    for (xmlNode* child = parent->children; child; child = child->next)
        htmlNodeDumpFormatOutput(output, doc, child, "UTF-8", 0);
    // Closing the output flushes what it holds into the buffer before the bytes are copied out.
    xmlOutputBufferClose(output);
    QByteArray bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                     xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes;
}

} // namespace HtmlNodes
