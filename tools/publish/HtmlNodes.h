#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string_view>

// Small helpers over libxml2's HTML tree, shared by the importer's readers of pages. Names of
// elements and attributes are given in lower case: the parser writes them so.
namespace HtmlNodes {

struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// How deep a page's elements may nest; the browser that shows pages flattens deeper ones too.
inline constexpr int MaxNesting = 512;

// Reads a page the way browsers read it, broken markup included. `knownUtf8` says the bytes
// are UTF-8 whatever the page declares; otherwise valid UTF-8 is read as such and anything
// else by the page's own charset declaration. Nothing of its text is lost to the parser's
// own limits: elements nested deeper than MaxNesting give up their tags and keep their text
// (`flattened` counts them), and what the parser puts inside an element that holds nothing
// in HTML (an `embed`, a `source`) is put back after it.
Document parse(const QByteArray& html, bool knownUtf8, int* flattened = nullptr);

inline const xmlChar* asXml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}
QString fromXml(const xmlChar* text);

bool isElement(const xmlNode* node, const char* name);
// h1 to h6: the level, 0 for anything else.
int headingLevel(const xmlNode* node);

// The attribute's value, or nothing when the element has none.
std::optional<QString> attribute(xmlNode* node, const char* name);
// The attribute's value as stored, when it is one plain text (as the parser stores values);
// read in place, without a copy: these run on every element of every page.
const xmlChar* valueInPlace(const xmlNode* node, const char* name);
bool attributeIs(const xmlNode* node, const char* name, const char* value);
// Calls `visit` with each word of the element's class attribute until it returns true;
// returns whether one did.
template <typename Visit> bool anyClass(const xmlNode* node, Visit visit) {
    const xmlChar* value = valueInPlace(node, "class");
    if (!value)
        return false;
    const auto space = [](xmlChar c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    for (const xmlChar* at = value; *at;) {
        while (*at && space(*at))
            ++at;
        const xmlChar* end = at;
        while (*end && !space(*end))
            ++end;
        if (end > at &&
            visit(std::string_view(reinterpret_cast<const char*>(at), size_t(end - at))))
            return true;
        at = end;
    }
    return false;
}
// Whether the element's class attribute holds `name` as one of its words (letter case
// counts, as it does for browsers).
bool hasClass(const xmlNode* node, const char* name);
bool hasAttribute(const xmlNode* node, const char* name);
void setAttribute(xmlNode* node, const char* name, const QString& value);
// Adds the words to the element's class attribute.
void addClasses(xmlNode* node, const char* words);

// The next node of a depth-first walk over `top`'s descendants, or null at the end. Walking
// by links keeps a deeply nested page from exhausting the stack.
xmlNode* nextInWalk(xmlNode* node, const xmlNode* top, bool enterChildren = true);
// The first element below `top` (top itself included) that `matches`.
template <typename Match> xmlNode* findElement(xmlNode* top, Match matches) {
    for (xmlNode* node = top; node; node = nextInWalk(node, top))
        if (node->type == XML_ELEMENT_NODE && matches(node))
            return node;
    return nullptr;
}

// The text a reader sees in the element, white space folded, without the permalink marks
// documentation generators put into headings.
QString readerText(xmlNode* element);

// Whether the element is a generator's permalink mark ("¶" after a heading).
bool isPermalinkMark(const xmlNode* node);

// Removes the node and everything in it.
void remove(xmlNode* node);
// Removes a picture that cannot be shown; its words (its alt text) stay where it was.
void removePicture(xmlNode* picture);
// Puts the element's children in its place and removes the element; returns the node now in
// its place (its first child, or what followed it), where a walk goes on. (A text moved
// next to another text becomes one with it, so the children themselves may be gone.)
xmlNode* unwrap(xmlNode* element);

QByteArray serializeChildren(xmlDoc* doc, xmlNode* parent);

} // namespace HtmlNodes
