#include "DocumentationObject.h"

DocumentationObject::~DocumentationObject() {
    // Move every descendant that only this node keeps alive onto a flat list and let them go
    // one by one; each of them then finds its own Children already empty.
    std::vector<std::shared_ptr<DocumentationObject>> pending = std::move(Children);
    while (!pending.empty()) {
        std::shared_ptr<DocumentationObject> node = std::move(pending.back());
        pending.pop_back();
        if (node.use_count() == 1)
            for (auto& child : node->Children)
                pending.push_back(std::move(child));
    }
}
