#pragma once

#include <libxml/tree.h>

// Gives the constructs of a generator's article the look of the viewer's pages: notes and
// warnings become alerts, data tables become tables, highlighted code takes our highlighter's
// classes (CodeClasses.h). Code, signatures and line numbers are styled by the content
// stylesheet (ContentStyle.h).
namespace ArticleLook {

void apply(xmlNode* article);

} // namespace ArticleLook
