#pragma once

#include <libxml/tree.h>

// Furniture known by its name, for what the furniture learned from a tree cannot see: a wiki's
// category links ("Category: ...") show on some pages only, too few to repeat on most pages of
// a folder. (Its tagline and "Retrieved from ..." stand on every page: they are learned.)
namespace KnownFurniture {

bool isKnown(const xmlNode* node);

} // namespace KnownFurniture
