#pragma once

#include <QString>
#include <QStringView>

// What a name is, as one short lower-case word the viewer shows beside it: "function",
// "class", "method", "macro", ... Each documentation tool has its own words for the same
// things (Devhelp's "typedef", Sphinx's "py:data", Doxygen's "enumvalue"); they meet here.
namespace SymbolKind {

// The tool's word (a Devhelp keyword type, the role of a Sphinx object without its domain, a
// Doxygen member kind) as ours. A plain word we do not know is kept in lower case; anything
// else, an empty word included, is "symbol".
QString normalized(QStringView toolWord);

} // namespace SymbolKind
