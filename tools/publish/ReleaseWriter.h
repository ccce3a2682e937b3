#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <nlohmann/json.hpp>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <memory>
#include <optional>

// Writes a release database the viewer reads: the table `objects` with an index on `parent`,
// the table `symbols` with an index on `name`, and the words of the pages the search reads
// (StoredPageTexts), in rollback-journal mode (docs/RELEASE-FORMAT.md). The rows go into a
// temporary file beside the target, which takes the target's name only on commit(); until then
// the target is untouched, and a writer dropped without commit() leaves nothing behind.
class ReleaseWriter {
public:
    struct Row {
        qint64 id = 0;
        std::optional<qint64> parent;
        QString name;
        QByteArray content;
        nlohmann::ordered_json sections;
    };

    // A name the release documents: on the page of node `node`, at the element `anchor`
    // (empty for the page's top).
    struct Symbol {
        QString name;
        QString kind;
        qint64 node = 0;
        QString anchor;
    };

    // Throws IOError when the temporary file cannot be made, DatabaseError when SQLite fails.
    explicit ReleaseWriter(const QString& target);
    ~ReleaseWriter();

    void add(const Row& row);
    void addSymbol(const Symbol& symbol);
    void commit();

private:
    QString mTarget;
    QTemporaryFile mPartial;
    std::unique_ptr<SQLite::Database> mDb;
    std::unique_ptr<SQLite::Transaction> mTransaction;
    std::unique_ptr<SQLite::Statement> mInsert;
    std::unique_ptr<SQLite::Statement> mInsertSymbol;
};
