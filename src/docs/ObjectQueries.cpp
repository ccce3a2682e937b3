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

namespace {

// The steps of SQLite's plan for `sql`, in lower case.
QList<QByteArray> planSteps(SQLite::Database& db, const char* sql) {
    SQLite::Statement plan(db, QByteArray("EXPLAIN QUERY PLAN ").append(sql).constData());
    QList<QByteArray> steps;
    while (plan.executeStep())
        steps.append(QByteArray(plan.getColumn(3).getText()).toLower());
    return steps;
}

} // namespace

bool ObjectQueries::isPlainTableScan(SQLite::Database& db, const char* sql) {
    const QList<QByteArray> steps = planSteps(db, sql);
    // SQLite before 3.36 wrote "SCAN TABLE objects"; anything more ("USING INDEX",
    // "VIRTUAL TABLE", another table behind a view) means another order.
    return steps.size() == 1 &&
           (steps.first() == "scan objects" || steps.first() == "scan table objects");
}

bool ObjectQueries::isCoveredByIndex(SQLite::Database& db, const char* sql) {
    const QList<QByteArray> steps = planSteps(db, sql);
    return steps.size() == 1 && steps.first().contains("using covering index");
}
