#pragma once

#include "DocumentationObject.h"

#include <QColor>
#include <QString>

// How a row of the search results looks: its colours in the light and dark modes and when
// selected, its two text lines and their fonts. One place for them, so the list's paint
// handlers only lay the row out.
namespace SearchResultRows {

constexpr int RowHeight = 50;

// The even/odd bands, or the selection colour on the selected row.
QColor background(int row, bool selected, bool dark);
// The node's name on the first line.
QColor nameColour(bool selected, bool dark);
// "in" and the parent's name on the second line.
QColor parentColour(bool selected, bool dark);

// Font sizes in layout points (FontPoints): the two lines have to fit a row of RowHeight.
constexpr int NamePoints = 18;
constexpr int ParentPoints = 15;
constexpr int NameX = 4;
constexpr int ParentX = 14;

// The second line: "in " and the parent's name, or empty for a root or an unnamed parent.
QString parentLine(const DocumentationObject& node);

} // namespace SearchResultRows
