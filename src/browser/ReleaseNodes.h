#pragma once

#include "DocumentationObject.h"

#include <vector>

namespace ReleaseNodes {

// The node with this id anywhere in the tree under `roots`, or null. Walks the tree without
// recursion, so a deep chain cannot exhaust the stack.
DocumentationObjectPtr findById(const std::vector<DocumentationObjectPtr>& roots, qint64 id);

} // namespace ReleaseNodes
