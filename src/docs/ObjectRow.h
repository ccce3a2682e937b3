#pragma once

#include "DocumentationObject.h"

#include <SQLiteCpp/Statement.h>

#include <string_view>

// Where the columns the viewer reads sit in a `SELECT * FROM objects` row. They are found by
// name, ignoring letter case as SQLite does; -1 marks a column the table lacks.
struct ObjectColumns {
    int id = -1;
    int name = -1;
    int content = -1;
    int parent = -1;
    int tableOfContents = -1;

    // Throws ReleaseUnreadableError when `id`, `name` or `content` is missing: without them
    // there is no tree to show. `parent` and `tableofcontents` may be missing.
    static ObjectColumns of(const SQLite::Statement& query);
};

// A node made from the query's current row: ID, Name, Content, Parent and TableOfContents
// filled; no children and no parent reference yet.
DocumentationObjectPtr readObject(const SQLite::Statement& query, const ObjectColumns& columns);

// The sections of a page, or none when the text is empty, not JSON, or JSON that is not an
// object (the tree and the page address sections by their keys, which only an object has).
std::optional<nlohmann::ordered_json> parseTableOfContents(std::string_view text);
