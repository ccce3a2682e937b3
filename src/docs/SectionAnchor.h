#pragma once

#include <QString>

// The id of the element a section of a page starts at: the section's key in lower case, every
// space a "-". The publisher writes it into the pages and the viewer scrolls to it, so both
// take it from here.
QString sectionAnchorId(const QString& key);
