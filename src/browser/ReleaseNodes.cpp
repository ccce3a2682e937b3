/*
 * Finds a node by id with an explicit stack of pointers to the tree's shared pointers, walking
 * depth first. Null entries are skipped, and the first match popped off the stack is returned.
 */
#include "ReleaseNodes.h"

namespace ReleaseNodes {

DocumentationObjectPtr findById(const std::vector<DocumentationObjectPtr>& roots, qint64 id) {
    std::vector<const DocumentationObjectPtr*> pending;
    pending.reserve(roots.size());
    for (const DocumentationObjectPtr& root : roots)
        pending.push_back(&root);
    while (!pending.empty()) {
        const DocumentationObjectPtr& node = *pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (node->ID == id)
            return node;
        // Children are pushed in order and popped from the back, so the last child is visited
        // first. When two nodes share an id, that order decides which one is returned.
        for (const DocumentationObjectPtr& child : node->Children)
            pending.push_back(&child);
    }
    return nullptr;
}

} // namespace ReleaseNodes
