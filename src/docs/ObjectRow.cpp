/*
 * Turns rows of a release's "objects" table into documentation nodes through raw SQLite
 * statements. RowQuery owns one prepared statement. ObjectColumns finds which result columns hold
 * each field, matching names in any letter case. objectTexts takes views of a row's texts,
 * objectKeys takes its numbers, newObject builds a node from the keys, and fillObject converts the
 * texts. The text views point into SQLite's row memory and stay valid only until the statement
 * steps again, is reset or is finalized, so anyone who keeps them past that must copy them first.
 */
#include "ObjectRow.h"

#include "ReleaseFile.h"

#include <QStringList>

#include <sqlite3.h>

RowQuery::RowQuery(SQLite::Database& db, const char* sql) : mDb(db.getHandle()) {
    // A length of -1 makes SQLite read the SQL up to its terminating zero.
    const int result = sqlite3_prepare_v2(mDb, sql, -1, &mStatement, nullptr);
    if (result != SQLITE_OK)
        throw SQLite::Exception(mDb, result);
}

RowQuery::~RowQuery() {
    sqlite3_finalize(mStatement);
}

bool RowQuery::step() {
    // Only a row or the end of the rows returns; a busy database or any other error throws, so a
    // loop over step ends only at the real end.
    const int result = sqlite3_step(mStatement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw SQLite::Exception(mDb, result);
}

void RowQuery::restartWith(qint64 value) {
    // This readies the statement for a new pass with another value for its single parameter, for
    // example the next parent id for the children query.
    sqlite3_reset(mStatement);
    const int result = sqlite3_bind_int64(mStatement, 1, value);
    if (result != SQLITE_OK)
        throw SQLite::Exception(mDb, result);
}

int RowQuery::columnCount() const {
    return sqlite3_column_count(mStatement);
}

const char* RowQuery::columnName(int column) const {
    return sqlite3_column_name(mStatement, column);
}

int RowQuery::type(int column) const {
    return sqlite3_column_type(mStatement, column);
}

bool RowQuery::isNull(int column) const {
    return sqlite3_column_type(mStatement, column) == SQLITE_NULL;
}

bool RowQuery::isInteger(int column) const {
    return sqlite3_column_type(mStatement, column) == SQLITE_INTEGER;
}

qint64 RowQuery::integer(int column) const {
    return sqlite3_column_int64(mStatement, column);
}

std::string_view RowQuery::text(int column) const {
    // Text first, then its length: that order gives the length of the text form.
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, column));
    // A null pointer means either an SQL NULL or a failed allocation. The connection's error code
    // tells them apart, and a NULL becomes an empty view.
    if (!characters) {
        if (sqlite3_errcode(mDb) == SQLITE_NOMEM)
            throw SQLite::Exception(mDb, SQLITE_NOMEM);
        return {};
    }
    return {characters, size_t(sqlite3_column_bytes(mStatement, column))};
}

qint64 RowQuery::textBytes(int column) const {
    // Of a number, the length of its text form, which SQLite makes for the purpose.
    const int bytes = sqlite3_column_bytes(mStatement, column);
    // A zero length is both an empty text and a failed conversion of a number, so the error code
    // decides here too.
    if (bytes == 0 && sqlite3_errcode(mDb) == SQLITE_NOMEM)
        throw SQLite::Exception(mDb, SQLITE_NOMEM);
    return bytes;
}

ObjectColumns ObjectColumns::find(const RowQuery& query) {
    ObjectColumns columns;
    const std::pair<const char*, int*> wanted[] = {{"id", &columns.id},
                                                   {"name", &columns.name},
                                                   {"content", &columns.content},
                                                   {"parent", &columns.parent},
                                                   {"tableofcontents", &columns.tableOfContents}};
    for (int index = 0; index < query.columnCount(); ++index)
        for (const auto& [name, slot] : wanted)
            if (*slot < 0 && qstricmp(query.columnName(index), name) == 0)
                *slot = index;
    return columns;
}

ObjectColumns ObjectColumns::of(const RowQuery& query) {
    const ObjectColumns columns = find(query);
    if (const QString reason = columns.missingReason(); !reason.isEmpty())
        throw ReleaseUnreadableError(unreadableMessage(reason));
    return columns;
}

QString ObjectColumns::missingReason() const {
    QStringList missing;
    const std::pair<const char*, int> needed[] = {{"id", id}, {"name", name}, {"content", content}};
    for (const auto& [column, index] : needed)
        if (index < 0)
            missing << QLatin1Char('"') + QLatin1String(column) + QLatin1Char('"');
    if (missing.isEmpty())
        return {};
    // For example, when name and content are both missing, this reads: its table "objects" has no
    // columns "name", "content".
    return (missing.size() == 1 ? QStringLiteral("its table \"objects\" has no column %1.")
                                : QStringLiteral("its table \"objects\" has no columns %1."))
        .arg(missing.join(QStringLiteral(", ")));
}

ObjectKeys objectKeys(const RowQuery& query, const ObjectColumns& columns, const ObjectTexts& texts,
                      std::optional<qint64> parent) {
    ObjectKeys keys;
    keys.id = query.integer(columns.id);
    // A parent passed in by the caller, who already knows which parent it queried, wins over the
    // column. With neither, keys.parent keeps its default.
    if (parent)
        keys.parent = *parent;
    else if (columns.parent >= 0)
        keys.parent = query.integer(columns.parent);
    keys.pageKey = columns.rowId >= 0 ? query.integer(columns.rowId) : keys.id;
    keys.contentBytes = texts.contentBytes;
    return keys;
}

DocumentationObjectPtr newObject(const ObjectKeys& keys,
                                 const std::shared_ptr<const PageSource>& pages) {
    auto node = std::make_shared<DocumentationObject>();
    node->ID = keys.id;
    node->Parent = keys.parent;
    node->setPage(pages, keys.pageKey, keys.contentBytes);
    return node;
}

DocumentationObjectPtr newObject(const RowQuery& query, const ObjectColumns& columns,
                                 const ObjectTexts& texts,
                                 const std::shared_ptr<const PageSource>& pages) {
    return newObject(objectKeys(query, columns, texts), pages);
}

ObjectTexts objectTexts(const RowQuery& query, const ObjectColumns& columns) {
    ObjectTexts texts;
    texts.name = query.text(columns.name);
    // Only the length of the page is taken, not its text, so the content is never copied here; the
    // node reaches its page later through the page source by pageKey.
    texts.contentBytes = query.textBytes(columns.content);
    if (columns.tableOfContents >= 0)
        texts.tableOfContents = query.text(columns.tableOfContents);
    return texts;
}

void fillObject(DocumentationObject& node, const ObjectTexts& texts) {
    node.Name = QString::fromUtf8(texts.name.data(), qsizetype(texts.name.size()));
    node.TableOfContents = parseTableOfContents(texts.tableOfContents);
}

std::optional<nlohmann::ordered_json> parseTableOfContents(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    nlohmann::ordered_json parsed =
        nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    // An array, a number or malformed text gives no table of contents rather than failing the
    // load.
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}
