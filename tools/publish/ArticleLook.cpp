#include "ArticleLook.h"

#include "CodeClasses.h"
#include "HtmlNodes.h"

#include <QByteArray>

using namespace HtmlNodes;

namespace {

struct Kind {
    const char* cls;
    const char* alert;
};

// Admonitions of Sphinx and MkDocs ("admonition note") and Doxygen's marked paragraphs
// ("section note"), by the word that says what they are.
constexpr Kind alertKinds[] = {
    {"note", "alert-info"},          {"seealso", "alert-secondary"}, {"see", "alert-secondary"},
    {"tip", "alert-success"},        {"hint", "alert-success"},      {"important", "alert-primary"},
    {"warning", "alert-warning"},    {"caution", "alert-warning"},   {"attention", "alert-warning"},
    {"deprecated", "alert-warning"}, {"danger", "alert-danger"},     {"error", "alert-danger"},
    {"bug", "alert-danger"},         {"todo", "alert-secondary"},    {"info", "alert-info"},
    {"success", "alert-success"},    {"question", "alert-info"},     {"example", "alert-secondary"},
    {"abstract", "alert-secondary"}};

const char* alertFor(const xmlNode* node) {
    const bool sphinx = hasClass(node, "admonition");
    const bool doxygen =
        isElement(node, "dl") && (hasClass(node, "section") || hasClass(node, "deprecated") ||
                                  hasClass(node, "bug") || hasClass(node, "todo"));
    if (!sphinx && !doxygen)
        return nullptr;
    for (const Kind& kind : alertKinds)
        if (hasClass(node, kind.cls))
            return kind.alert;
    // Sphinx's own admonitions without a kind, Doxygen's "return" and "since" stay plain.
    return sphinx ? "alert-secondary" : nullptr;
}

// Tables that hold data, as opposed to Doxygen's tables that lay out a declaration.
bool isDataTable(const xmlNode* node) {
    if (!isElement(node, "table") || hasClass(node, "table"))
        return false;
    if (!hasAttribute(node, "class"))
        return true;
    for (const char* cls : {"docutils", "doxtable", "markdownTable", "fieldtable", "directory",
                            "params", "field-list", "longtable"})
        if (hasClass(node, cls))
            return true;
    return false;
}

xmlNode* nextElement(xmlNode* node) {
    for (node = node->next; node && node->type != XML_ELEMENT_NODE; node = node->next) {
    }
    return node;
}

// Doxygen folds its graphs and long lists behind a header that a script opens; a details
// element opens them without one. Returns the element that took the header's place.
xmlNode* foldWithoutScript(xmlNode* header) {
    xmlNode* content = nextElement(header);
    if (content && hasClass(content, "dynsummary")) {
        xmlNode* summary = content;
        content = nextElement(content);
        remove(summary);
    }
    if (!content || !hasClass(content, "dyncontent"))
        return header;
    xmlNode* details = xmlNewDocNode(header->doc, nullptr, asXml("details"), nullptr);
    xmlNode* summary = xmlNewDocNode(header->doc, nullptr, asXml("summary"), nullptr);
    xmlAddChild(details, summary);
    while (xmlNode* child = header->children) {
        xmlUnlinkNode(child);
        xmlAddChild(summary, child);
    }
    xmlAddPrevSibling(header, details);
    remove(header);
    xmlUnlinkNode(content);
    xmlUnsetProp(content, asXml("style"));
    xmlAddChild(details, content);
    return details;
}

// The C++ reference lists names that belong together ("begin", "cbegin") as the spans of one
// span, which its own stylesheet shows one under the other; without it they run together into
// one long word that widens its table past the page.
void showAsLines(xmlNode* lines) {
    for (xmlNode* line = lines->children; line; line = line->next)
        if (isElement(line, "span"))
            addClasses(line, "d-block");
}

} // namespace

namespace ArticleLook {

void apply(xmlNode* article) {
    bool enter = true;
    for (xmlNode* node = article; node; node = nextInWalk(node, article, enter)) {
        enter = true;
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (CodeClasses::mapHighlightedCode(node)) {
            enter = false;
            continue;
        }
        if (isElement(node, "span") && hasClass(node, "t-lines")) {
            showAsLines(node);
            continue;
        }
        if (const char* alert = alertFor(node)) {
            addClasses(node, (QByteArray("alert ") + alert).constData());
            continue;
        }
        if (isDataTable(node)) {
            addClasses(node, "table table-sm");
            continue;
        }
        if (isElement(node, "div") && hasClass(node, "dynheader")) {
            node = foldWithoutScript(node);
            continue;
        }
        if (hasClass(node, "admonition-title"))
            addClasses(node, "alert-heading fw-semibold");
        // An anchor named the old way is found by its id, as the viewer scrolls to ids.
        if (isElement(node, "a") && !hasAttribute(node, "id") && !hasAttribute(node, "href"))
            if (const std::optional<QString> name = attribute(node, "name"))
                setAttribute(node, "id", *name);
    }
}

} // namespace ArticleLook
