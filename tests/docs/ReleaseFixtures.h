#pragma once

#include "DocumentationObject.h"

#include <QStringList>

#include <vector>

// Helpers for the loader's tests: small hand-written release files, a naive reference
// loader, and a printable form of a tree to compare.
namespace ReleaseFixtures {

// Creates (or extends) a database at `path` by running the statements in order.
void writeDatabase(const QString& path, const QStringList& statements);

// The tree the per-node queries give, built the plain way: the roots query, then the children
// query for every node, recursively. Only for well-formed releases: it does not guard loops.
std::vector<DocumentationObjectPtr> referenceTree(const QString& path);

// One line per node in depth-first order, indented by depth, with every field the loader
// fills (the page read through Content). A node whose ParentRef is not the node it hangs under is
// marked "WRONG PARENT".
QStringList describeTree(const std::vector<DocumentationObjectPtr>& roots);

// Only the names, indented by depth: for trees spelled out in a test.
QStringList treeNames(const std::vector<DocumentationObjectPtr>& roots);

// One row of a release's table of symbols.
struct SymbolRow {
    QString name;
    QString kind;
    qint64 node = 0;
    QString anchor = {};
};

// The statements that make the table of symbols as releases have it.
QStringList symbolTable();

// Adds the table of symbols to the release at `path` (made when it has none) with these rows.
void writeSymbols(const QString& path, const std::vector<SymbolRow>& rows);

} // namespace ReleaseFixtures
