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
