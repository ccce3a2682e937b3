#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// The questions the viewer asks a release's `objects` table, written once so the loader, its
// one-pass variant and the tests all ask exactly the same thing.
namespace ObjectQueries {

inline constexpr const char* roots = "SELECT * FROM objects WHERE parent IS NULL";
inline constexpr const char* children = "SELECT * FROM objects WHERE parent = ?";
inline constexpr const char* everyRow = "SELECT * FROM objects";

// The rows under the node `id`, in the order SQLite returns them; a negative id asks for the
// roots instead.
SQLite::Statement childrenOf(SQLite::Database& db, qint64 id);

// The steps of SQLite's plan for `sql` (EXPLAIN QUERY PLAN), in lower case.
QList<QByteArray> planSteps(SQLite::Database& db, const char* sql);

// True when a plan is one scan from start to end (of the table `objects`, of the table behind
// a view of that name, or of an index), with no index search and no sorting: its rows come in
// the order of that walk.
bool isOneScan(const QList<QByteArray>& steps);

// The table or index a one-step scan walks ("scan t", "scan table t", "scan t using index i").
QByteArray scannedTable(const QList<QByteArray>& steps);

// The index of a one-step plan that searches `objects` with an equality on `parent`
// ("search objects using index i (parent=?)"); empty for any other plan.
QByteArray parentSearchIndex(const QList<QByteArray>& steps);

// True when `index` of the table `objects` holds `parent` alone, ascending and compared as
// stored, on every row, followed by the rowid: the rows it finds for one parent come in rowid
// order, which is the order of a scan of the table.
bool isParentIndexInRowidOrder(SQLite::Database& db, const QByteArray& index);

// True when SQLite answers `sql` from an index alone, without reading the table's rows.
bool isCoveredByIndex(SQLite::Database& db, const char* sql);

} // namespace ObjectQueries
