#pragma once

#include "DocumentationObject.h"

#include <QColor>
#include <QMetaType>
#include <QString>

// What a row of a search over every release carries beside its node (the row tag), in the
// tag of its cell: which release the node is of and the query it was found by. A release the
// search had to leave out has a row of its own, without a node, saying why.
struct ResultOrigin {
    QString releasePath;
    QString releaseName;
    // Of another release than the window's: opened in that release's window.
    bool otherRelease = false;
    QString query;
    // Set on the row of a release left out.
    QString skippedReason;
};
Q_DECLARE_METATYPE(ResultOrigin)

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
// The second line of a result of another release: "in " with the parent's name and the
// release's, or with the release's alone for a root.
QString parentLine(const DocumentationObject& node, const QString& releaseName);

// What the rows of names say beside the name: its kind, the page it is on and, for a name of
// another release, the release ("function in os \u00B7 Python").
QString nameLine(const QString& kind, const QString& pageName, const QString& releaseName = {});

// The row of a release the search left out: its name on the first line, the reason on the
// second.
QString skippedLine(const QString& releaseName);

// What the results panel says when a search found nothing: the query between typographic
// quotes.
QString noResultsText(const QString& query);

} // namespace SearchResultRows
