#include "ObjectQueries.h"

#include <QByteArray>
#include <QList>

SQLite::Statement ObjectQueries::childrenOf(SQLite::Database& db, qint64 id) {
    if (id < 0)
        return SQLite::Statement(db, roots);
    SQLite::Statement query(db, children);
    query.bind(1, static_cast<int64_t>(id));
    return query;
}

QList<QByteArray> ObjectQueries::planSteps(SQLite::Database& db, const char* sql) {
    SQLite::Statement plan(db, QByteArray("EXPLAIN QUERY PLAN ").append(sql).constData());
    QList<QByteArray> steps;
    while (plan.executeStep())
        steps.append(QByteArray(plan.getColumn(3).getText()).toLower());
    return steps;
}

bool ObjectQueries::isOneScan(const QList<QByteArray>& steps) {
    // One step only: a second one (a temporary b-tree for ORDER BY or DISTINCT, a join, a
    // subquery) means an order that no walk over the table reproduces. A virtual table's
    // order is its own business.
    return steps.size() == 1 && steps.first().startsWith("scan ") &&
           !steps.first().startsWith("scan virtual table") && !steps.first().contains(" subquery");
}

QByteArray ObjectQueries::scannedTable(const QList<QByteArray>& steps) {
    if (!isOneScan(steps))
        return {};
    // SQLite before 3.36 wrote "SCAN TABLE t".
    QList<QByteArray> words = steps.first().split(' ');
    words.removeFirst();
    if (!words.isEmpty() && words.first() == "table")
        words.removeFirst();
    return words.isEmpty() ? QByteArray() : words.first();
}

bool ObjectQueries::isCoveredByIndex(SQLite::Database& db, const char* sql) {
    const QList<QByteArray> steps = planSteps(db, sql);
    return steps.size() == 1 && steps.first().contains("using covering index");
}

QByteArray ObjectQueries::parentSearchIndex(const QList<QByteArray>& steps) {
    if (steps.size() != 1)
        return {};
    // SQLite before 3.36 wrote "SEARCH TABLE t USING INDEX i (parent=?)".
    QList<QByteArray> words = steps.first().split(' ');
    if (words.size() > 1 && words[1] == "table")
        words.removeAt(1);
    if (words.size() != 6 || words[0] != "search" || words[1] != "objects" || words[2] != "using" ||
        words[3] != "index" || words[5] != "(parent=?)")
        return {};
    return words[4];
}

bool ObjectQueries::isParentIndexInRowidOrder(SQLite::Database& db, const QByteArray& index) {
    SQLite::Statement listed(db, "SELECT partial FROM pragma_index_list('objects') WHERE name = ? "
                                 "COLLATE NOCASE");
    listed.bind(1, index.toStdString());
    if (!listed.executeStep() || listed.getColumn(0).getInt() != 0)
        return false;
    // The key columns, then what the index stores after them: a rowid table's index stores the
    // rowid (column -1), a table without rowid its primary key.
    SQLite::Statement columns(db, "SELECT cid, name, \"desc\", coll, key FROM "
                                  "pragma_index_xinfo(?) ORDER BY seqno");
    columns.bind(1, index.toStdString());
    QList<QByteArray> described;
    while (columns.executeStep())
        described.append(QByteArray::number(columns.getColumn(0).getInt()) + ' ' +
                         QByteArray(columns.getColumn(1).getText()).toLower() + ' ' +
                         QByteArray::number(columns.getColumn(2).getInt()) + ' ' +
                         QByteArray(columns.getColumn(3).getText()).toUpper() + ' ' +
                         QByteArray::number(columns.getColumn(4).getInt()));
    return described.size() == 2 && described[0].endsWith(" parent 0 BINARY 1") &&
           described[1].startsWith("-1 ") && described[1].endsWith(" 0");
}
