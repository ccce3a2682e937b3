#pragma once

#include "SiteGenerator.h"

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <optional>
#include <vector>

// Names a page documents, read from the page itself when the tree ships no index of them:
// Doxygen's member documentation, DocBook's reference entries and Markdown headings that name
// code. Each runs on the page's own thread, on a tree no one else touches.
struct PageSymbol {
    QString name;
    QString kind;
    // The element id on the page, empty for the page's top.
    QString anchor;
};

// A page's names and the source the import summary names them by ("Doxygen member
// documentation"); no source when the page has none.
struct SymbolsOnPage {
    QString source;
    std::vector<PageSymbol> symbols;
};

namespace PageSymbols {

// What a page generated from sources (Doxygen) or from a DocBook book documents, read from
// the page as parsed, before its article is taken out of it. `html` is the page as read: a
// cheap first look skips pages that hold nothing of the kind.
SymbolsOnPage fromDocument(xmlDoc* doc, SiteGenerator generator, const QByteArray& html);

// The headings of a converted Markdown page that name code, at the headings' ids.
SymbolsOnPage fromMarkdownPage(const QByteArray& html);

// The name and kind a heading gives, when it names code: "fs.readFile(path[, options])"
// -> fs.readFile, function; "Class: fs.Dirent" -> fs.Dirent, class. `code` is the text of
// the heading's code span, empty when it has none. The anchor is left empty.
std::optional<PageSymbol> headingName(const QString& heading, const QString& code);

} // namespace PageSymbols
