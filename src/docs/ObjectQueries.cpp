#include "ObjectQueries.h"

#include <QByteArray>

SQLite::Statement ObjectQueries::childrenOf(SQLite::Database& db, qint64 id) {
    if (id < 0)
        return SQLite::Statement(db, roots);
    SQLite::Statement query(db, children);
    query.bind(1, static_cast<int64_t>(id));
    return query;
}

bool ObjectQueries::isPlainTableScan(SQLite::Database& db, const char* sql) {
    SQLite::Statement plan(db, QByteArray("EXPLAIN QUERY PLAN ").append(sql).constData());
    int steps = 0;
    bool plain = false;
    while (plan.executeStep()) {
        ++steps;
        // SQLite before 3.36 wrote "SCAN TABLE objects"; anything more ("USING INDEX",
        // "VIRTUAL TABLE", another table behind a view) means another order.
        const QByteArray detail = QByteArray(plan.getColumn(3).getText()).toLower();
        plain = detail == "scan objects" || detail == "scan table objects";
    }
    return steps == 1 && plain;
}
