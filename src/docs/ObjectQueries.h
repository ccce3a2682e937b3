#pragma once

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

// True when SQLite answers `sql` by walking the table `objects` itself from start to end, so
// its rows come in the table's stored order, the same order a bare pass over the table gives.
bool isPlainTableScan(SQLite::Database& db, const char* sql);

// True when SQLite answers `sql` from an index alone, without reading the table's rows.
bool isCoveredByIndex(SQLite::Database& db, const char* sql);

} // namespace ObjectQueries
