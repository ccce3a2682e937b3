#pragma once

#include <libxml/tree.h>

// Gives the constructs of a generator's article the look of the viewer's pages: notes and
// warnings become alerts, data tables become tables. Code, signatures and line numbers are
// styled by the content stylesheet (ContentStyle.h), which reads the generators' own classes.
namespace ArticleLook {

void apply(xmlNode* article);

} // namespace ArticleLook
