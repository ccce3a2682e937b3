/*
 * Turns each way a release file can fail to open or load into one message for the user, always led
 * by "This release cannot be read: ". openRelease refuses missing paths, folders and files that
 * are not plain before SQLite sees them. It then opens the file read-only and requires a table or
 * view named `objects`. releaseDefect checks the columns the loader reads and runs SQLite's quick
 * check, checkRelease runs the two in order, and SQLite failures met along the way are reworded by
 * describeReadFailure.
 */
#include "ReleaseFile.h"

#include "FileIdentity.h"
#include "ObjectQueries.h"
#include "ObjectRow.h"

#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <new>

QString unreadableMessage(const QString& reason) {
    return QStringLiteral("This release cannot be read: ") + reason;
}

// Codes the user can act on get fixed words. The open and I/O group, and any other code, keep
// SQLite's own text in brackets, so a permission failure reads "the file cannot be opened (...)".
QString describeReadFailure(const SQLite::Exception& failure) {
    switch (failure.getErrorCode()) {
    case SQLITE_NOTADB:
        return unreadableMessage(QStringLiteral("the file is not a SQLite database."));
    case SQLITE_CORRUPT:
        return unreadableMessage(QStringLiteral("the file is damaged."));
    case SQLITE_NOMEM:
        return unreadableMessage(QStringLiteral("there is not enough memory to load it."));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        return unreadableMessage(QStringLiteral("the file cannot be opened (%1).")
                                     .arg(QString::fromUtf8(failure.what())));
    default:
        return unreadableMessage(
            QStringLiteral("reading it failed (%1).").arg(QString::fromUtf8(failure.what())));
    }
}

// The bare throw re-raises the exception being handled, and the first matching catch picks the
// words. ReleaseUnreadableError comes first because its message is already the user's. bad_alloc
// comes before std::exception because it derives from it. Called with no exception in flight, the
// throw ends the program through std::terminate.
QString describeLoadFailure() {
    try {
        throw;
    } catch (const ReleaseUnreadableError& unreadable) {
        return unreadable.message();
    } catch (const SQLite::Exception& readFailure) {
        return describeReadFailure(readFailure);
    } catch (const std::bad_alloc&) {
        return unreadableMessage(QStringLiteral("there is not enough memory to load it."));
    } catch (const std::exception& other) {
        return unreadableMessage(QString::fromUtf8(other.what()));
    }
}

SQLite::Database openRelease(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        throw ReleaseUnreadableError(unreadableMessage(
            QStringLiteral("the file \"%1\" does not exist.").arg(file.fileName())));
    if (file.isDir())
        throw ReleaseUnreadableError(unreadableMessage(
            QStringLiteral("\"%1\" is a folder, not a release file.").arg(file.fileName())));
    // SQLite would wait on a pipe for a writer, or read a device without end.
    if (const std::optional<FileIdentity> identity = fileIdentity(file.absoluteFilePath());
        identity && !identity->regular)
        throw ReleaseUnreadableError(
            unreadableMessage(QStringLiteral("\"%1\" is not a plain file.").arg(file.fileName())));

    try {
        // An absolute path never starts with "file:", so SQLite cannot take it for a URI
        // that would choose its own open mode.
        SQLite::Database db(QFile::encodeName(file.absoluteFilePath()).constData(),
                            SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        // Views and triggers of a downloaded file may only use harmless functions.
        db.exec("PRAGMA trusted_schema=OFF");
        {
            // Like SQLite's own name lookup, the match ignores letter case, and a view serves as
            // well as a table.
            SQLite::Statement table(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', "
                                        "'view') AND name = 'objects' COLLATE NOCASE");
            if (!table.executeStep())
                throw ReleaseUnreadableError(
                    unreadableMessage(QStringLiteral("it holds no table \"objects\".")));
        }
        return db;
    } catch (const SQLite::Exception& failure) {
        throw ReleaseUnreadableError(describeReadFailure(failure));
    }
}

// The block ends the prepared query's life before the quick check runs on the same connection.
QString releaseDefect(SQLite::Database& release) {
    {
        // Prepared, never stepped: the loader's own query names the columns it will read.
        const RowQuery everyRow(release, ObjectQueries::everyRow);
        if (const QString missing = ObjectColumns::find(everyRow).missingReason();
            !missing.isEmpty())
            return missing;
    }
    // The first problem is enough to refuse the file; the full list could be very long.
    SQLite::Statement check(release, "PRAGMA quick_check(1)");
    if (!check.executeStep())
        return QStringLiteral("SQLite's quick check gave no answer.");
    const QString verdict = QString::fromUtf8(check.getColumn(0).getText());
    if (verdict != QLatin1String("ok"))
        return QStringLiteral("SQLite's quick check finds it damaged (%1).").arg(verdict);
    return {};
}

// openRelease already throws the user's words. Only SQLite failures inside releaseDefect need
// rewording here, and a defect's reason gets the common lead-in.
void checkRelease(const QString& path) {
    SQLite::Database release = openRelease(path);
    QString defect;
    try {
        defect = releaseDefect(release);
    } catch (const SQLite::Exception& failure) {
        throw ReleaseUnreadableError(describeReadFailure(failure));
    }
    if (!defect.isEmpty())
        throw ReleaseUnreadableError(unreadableMessage(defect));
}
