#pragma once

#include <SQLiteCpp/Database.h>

// The words of a release's pages stored in the release when it is written, so that no reader
// has to make them (the table `pagetext`, described in docs/RELEASE-FORMAT.md). The viewer
// reads them through ReleasePages::storedText.
namespace StoredPageTexts {

// The table's definition, as the writers make it.
inline constexpr const char* createTable =
    "CREATE TABLE pagetext (node INTEGER PRIMARY KEY, text TEXT NOT NULL)";

// Creates the table in a release being written (its table `objects` complete) and fills it
// with the words of every page the search reads, those one level below a root, made by the
// viewer's own HtmlText. Pages that are empty get no row. Throws SQLite::Exception.
void write(SQLite::Database& release);

} // namespace StoredPageTexts
