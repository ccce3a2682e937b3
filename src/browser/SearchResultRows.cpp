/*
 * Colours come from BrowserPalette for the chosen mode, and the selection colours are the same in
 * both modes. The text helpers build a row's lines from plain strings and leave out any part that
 * is empty.
 */
#include "SearchResultRows.h"

#include "BrowserPalette.h"

namespace SearchResultRows {

QColor background(int row, bool selected, bool dark) {
    if (selected)
        return BrowserPalette::resultSelected();
    const BrowserPalette::Mode colours = BrowserPalette::mode(dark);
    // Row 0 takes the even band, so the bands alternate starting from the top.
    return row % 2 == 0 ? colours.resultEven : colours.resultOdd;
}

QColor nameColour(bool selected, bool dark) {
    return selected ? BrowserPalette::resultSelectedText() : BrowserPalette::mode(dark).resultName;
}

QColor parentColour(bool selected, bool dark) {
    return selected ? BrowserPalette::resultSelectedText()
                    : BrowserPalette::mode(dark).resultParent;
}

QString parentLine(const DocumentationObject& node) {
    // A parent that has already been released gives null and is treated like a root.
    const DocumentationObjectPtr parent = node.ParentRef.lock();
    if (!parent || parent->Name.isEmpty())
        return {};
    return QStringLiteral("in ") + parent->Name;
}

QString parentLine(const DocumentationObject& node, const QString& releaseName) {
    const QString parent = parentLine(node);
    if (releaseName.isEmpty())
        return parent;
    if (parent.isEmpty())
        return QStringLiteral("in ") + releaseName;
    // For example, parent "os" in release "Python" gives "in os · Python", and a root gives "in
    // Python". With no release name, the plain parent line is returned.
    return parent + QStringLiteral(" \u00B7 ") + releaseName;
}

QString nameLine(const QString& kind, const QString& pageName, const QString& releaseName) {
    // With no kind, the line still starts with "name". For example, ("function", "os", "") gives
    // "function in os".
    QString line = kind.isEmpty() ? QStringLiteral("name") : kind;
    if (!pageName.isEmpty())
        line += QStringLiteral(" in ") + pageName;
    if (!releaseName.isEmpty())
        line += QStringLiteral(" \u00B7 ") + releaseName;
    return line;
}

QString skippedLine(const QString& releaseName) {
    return releaseName + QStringLiteral(" was not searched");
}

QString noResultsText(const QString& query) {
    // The query is inserted as it stands, between the typographic quotes U+201C and U+201D.
    return QStringLiteral("No results for \u201C") + query + QStringLiteral("\u201D");
}

} // namespace SearchResultRows
