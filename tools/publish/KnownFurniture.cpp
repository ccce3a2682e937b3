#include "KnownFurniture.h"

#include "HtmlNodes.h"

using namespace HtmlNodes;

namespace KnownFurniture {

bool isKnown(const xmlNode* node) {
    if (node->type != XML_ELEMENT_NODE)
        return false;
    // MediaWiki's names: they mean the same on every wiki.
    return attributeIs(node, "id", "catlinks") || attributeIs(node, "id", "jump-to-nav");
}

} // namespace KnownFurniture
