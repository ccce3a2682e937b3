#pragma once

#include "DocumentationObject.h"

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A prepared query over `objects`, stepped with SQLite's own calls. A load reads every column
// of every row, and the C++ wrapper's per-column objects would cost more than the copying.
// Failures throw SQLite::Exception, like the wrapper does.
class RowQuery {
public:
    RowQuery(SQLite::Database& db, const char* sql);
    ~RowQuery();
    RowQuery(const RowQuery&) = delete;
    RowQuery& operator=(const RowQuery&) = delete;

    // Moves to the next row; false when there is none.
    bool step();
    // Starts the query again with its one parameter set to `value`.
    void restartWith(qint64 value);

    int columnCount() const;
    const char* columnName(int column) const;
    // SQLite's type of the column's value: SQLITE_INTEGER, SQLITE_NULL and so on.
    int type(int column) const;
    bool isNull(int column) const;
    // Whether the column holds an integer (not text or a real that reads as one).
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    // The column as UTF-8 text, valid until the next step.
    std::string_view text(int column) const;
    // The length in bytes of the column as UTF-8 text, without handing the text out.
    qint64 textBytes(int column) const;

private:
    sqlite3* mDb;
    sqlite3_stmt* mStatement = nullptr;
};

// Where the columns the viewer reads sit in a `SELECT * FROM objects` row. They are found by
// name, ignoring letter case as SQLite does; -1 marks a column the table lacks.
struct ObjectColumns {
    int id = -1;
    int name = -1;
    int content = -1;
    int parent = -1;
    int tableOfContents = -1;
    // The row's rowid, when the loader asked for it as a last column; -1 otherwise.
    int rowId = -1;

    // The columns of the query's rows, whatever is missing.
    static ObjectColumns find(const RowQuery& query);
    // Throws ReleaseUnreadableError when `id`, `name` or `content` is missing: without them
    // there is no tree to show. `parent` and `tableofcontents` may be missing.
    static ObjectColumns of(const RowQuery& query);

    // Which of `id`, `name` and `content` are missing, phrased to follow "This release cannot
    // be read: "; empty when none is.
    QString missingReason() const;
};

// The texts of the query's current row, valid until the next step. The page itself stays in
// the release: only its length is read.
struct ObjectTexts {
    std::string_view name;
    std::string_view tableOfContents;
    qint64 contentBytes = 0;
};
ObjectTexts objectTexts(const RowQuery& query, const ObjectColumns& columns);

// The cheap fields of a node: its ID and Parent, and where its page is.
struct ObjectKeys {
    qint64 id = -1;
    qint64 parent = -1;
    // The page's key in the release: the rowid when the query has the column, else the id.
    qint64 pageKey = -1;
    qint64 contentBytes = 0;
};
// The cheap fields of the query's current row; the parent as given when the caller has read it.
ObjectKeys objectKeys(const RowQuery& query, const ObjectColumns& columns, const ObjectTexts& texts,
                      std::optional<qint64> parent = std::nullopt);
// A node with the cheap fields, whose page is read from `pages`.
DocumentationObjectPtr newObject(const ObjectKeys& keys,
                                 const std::shared_ptr<const PageSource>& pages);
// A node with the cheap fields of the query's current row.
DocumentationObjectPtr newObject(const RowQuery& query, const ObjectColumns& columns,
                                 const ObjectTexts& texts,
                                 const std::shared_ptr<const PageSource>& pages);

// Name and TableOfContents from a row's texts.
void fillObject(DocumentationObject& node, const ObjectTexts& texts);

// The sections of a page, or none when the text is empty, not JSON, or JSON that is not an
// object (the tree and the page address sections by their keys, which only an object has).
std::optional<nlohmann::ordered_json> parseTableOfContents(std::string_view text);
