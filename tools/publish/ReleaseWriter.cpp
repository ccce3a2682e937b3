#include "ReleaseWriter.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

DatabaseError writeFailure(const QString& target, const SQLite::Exception& failure) {
    return DatabaseError(QStringLiteral("cannot write the release \"%1\": %2")
                             .arg(target, QString::fromUtf8(failure.what())));
}

} // namespace

ReleaseWriter::ReleaseWriter(const QString& target)
    : mTarget(QFileInfo(target).absoluteFilePath()),
      mPartial(mTarget + QStringLiteral(".XXXXXX.part")) {
    if (!mPartial.open())
        throw IOError(
            QStringLiteral("cannot write beside \"%1\": %2").arg(target, mPartial.errorString()));
    mPartial.close();
    try {
        mDb = std::make_unique<SQLite::Database>(QFile::encodeName(mPartial.fileName()).constData(),
                                                 SQLite::OPEN_READWRITE);
        // Rollback journal, the default: a release in WAL mode may fail to open read-only.
        mDb->exec("PRAGMA journal_mode=DELETE");
        mDb->exec("CREATE TABLE objects (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                  "content TEXT NOT NULL, parent INTEGER, tableofcontents TEXT NOT NULL)");
        mTransaction = std::make_unique<SQLite::Transaction>(*mDb);
        mInsert = std::make_unique<SQLite::Statement>(
            *mDb, "INSERT INTO objects (id, name, content, parent, tableofcontents) "
                  "VALUES (?, ?, ?, ?, ?)");
    } catch (const SQLite::Exception& failure) {
        throw writeFailure(mTarget, failure);
    }
}

ReleaseWriter::~ReleaseWriter() {
    // The statement and transaction go before the connection; the temporary file is removed
    // by QTemporaryFile unless commit() moved it.
    mInsert.reset();
    mTransaction.reset();
    mDb.reset();
}

void ReleaseWriter::add(const Row& row) {
    try {
        mInsert->bind(1, static_cast<int64_t>(row.id));
        const QByteArray name = row.name.toUtf8();
        // Page text holds no NUL byte (the importer refuses such files), so the terminated
        // forms bind the whole text, as text.
        mInsert->bindNoCopy(2, name.constData());
        mInsert->bindNoCopy(3, row.content.constData());
        if (row.parent)
            mInsert->bind(4, static_cast<int64_t>(*row.parent));
        else
            mInsert->bind(4);
        // A page without sections stores an empty text: the viewer then offers no section
        // rows for it, where "{}" would still make the node expandable.
        const std::string sections =
            row.sections.is_object() && !row.sections.empty() ? row.sections.dump() : std::string();
        mInsert->bindNoCopy(5, sections);
        mInsert->exec();
        mInsert->reset();
    } catch (const SQLite::Exception& failure) {
        throw writeFailure(mTarget, failure);
    }
}

void ReleaseWriter::commit() {
    try {
        // Children are asked for by parent; without the index each such query reads the table.
        mDb->exec("CREATE INDEX objects_parent ON objects (parent)");
        mTransaction->commit();
        mInsert.reset();
        mTransaction.reset();
        mDb.reset();
    } catch (const SQLite::Exception& failure) {
        throw writeFailure(mTarget, failure);
    }
    // A temporary file is private to its owner; the release gets the mode any new file of the
    // user gets (the umask says who else may read it). The mask is read by setting it back at
    // once: nothing else creates files while the release is committed.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(mPartial.fileName()).constData(), 0666 & ~mask);
    // rename() replaces the target in one step: a reader sees the old release or the new one.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(mPartial.fileName()).toStdString(),
                            QFile::encodeName(mTarget).toStdString(), error);
    if (error)
        throw IOError(QStringLiteral("cannot move the new release to \"%1\": %2")
                          .arg(mTarget, QString::fromStdString(error.message())));
    mPartial.setAutoRemove(false);
}
