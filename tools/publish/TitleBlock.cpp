/*
 * Rewrites parts of a page's title block in place in a libxml2 tree. isSectionHeader climbs a
 * header's element ancestors to tell a header that names its part from the site's own header.
 * readNameSeparators uses that test to find such headers inside an article and turns their empty
 * "sep" spans into text dots. moveDoxygenLabels moves label elements out of a heading into a
 * paragraph placed right after it. Each function takes its next node before it unlinks the current
 * one, so the walk never continues from a detached node.
 */
#include "TitleBlock.h"

#include "HtmlNodes.h"

using namespace HtmlNodes;

namespace TitleBlock {

bool isSectionHeader(const xmlNode* node) {
    if (!isElement(node, "header"))
        return false;
    // The climb ends at the first ancestor that is not an element, such as the document node, so
    // it never leaves the tree.
    for (const xmlNode* above = node->parent; above && above->type == XML_ELEMENT_NODE;
         above = above->parent)
        if (isElement(above, "section") || isElement(above, "article") ||
            isElement(above, "main") || attributeIs(above, "role", "main"))
            return true;
    return false;
}

void readNameSeparators(xmlNode* article) {
    for (xmlNode* node = article; node;) {
        if (isSectionHeader(node)) {
            for (xmlNode* inside = node->children; inside;) {
                xmlNode* next = nextInWalk(inside, node);
                if (isElement(inside, "span") && hasClass(inside, "sep") && !inside->children) {
                    // The next step is taken again before remove() detaches the span, so the walk
                    // goes on from a node that is still in the header.
                    next = nextInWalk(inside, node, false);
                    xmlAddPrevSibling(inside, xmlNewDocText(inside->doc, asXml(".")));
                    remove(inside);
                }
                inside = next;
            }
            node = nextInWalk(node, article, false);
        } else {
            node = nextInWalk(node, article);
        }
    }
}

void moveDoxygenLabels(xmlNode* heading) {
    xmlNode* labels = nullptr;
    for (xmlNode* node = heading->children; node;) {
        // Taken before the node may be unlinked below.
        xmlNode* next = node->next;
        if (node->type == XML_ELEMENT_NODE &&
            (hasClass(node, "mlabels") || hasClass(node, "ingroups"))) {
            // The paragraph is made only once a label turns up, so a heading without labels gets
            // no empty line after it.
            if (!labels) {
                labels = xmlNewDocNode(heading->doc, nullptr, asXml("p"), nullptr);
                setAttribute(labels, "class", QStringLiteral("lorebook-title-labels"));
                xmlAddNextSibling(heading, labels);
            }
            xmlUnlinkNode(node);
            // Each label a word: Doxygen sets them apart with its style sheet only.
            for (xmlNode* label = node->children; label; label = label->next)
                if (label->type == XML_ELEMENT_NODE && label->next)
                    label = xmlAddNextSibling(label, xmlNewDocText(heading->doc, asXml(" ")));
            // A second group (mlabels, then ingroups) is set off from the first by a space.
            if (labels->children)
                xmlAddChild(labels, xmlNewDocText(heading->doc, asXml(" ")));
            xmlAddChild(labels, node);
        }
        node = next;
    }
}

} // namespace TitleBlock
