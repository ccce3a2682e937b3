/*
 * Checks a candidate release from the cheapest test to the dearest and returns the first problem
 * found: is it a file, does a WAL or journal file lie beside it, is its 100-byte SQLite header
 * sound, and last the viewer's own open and releaseDefect check. Failures of that last check are
 * turned into text instead of thrown.
 */
#include "ReleaseCheck.h"

#include "ReleaseFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The database header says how the file is journaled: byte 18 is 2 in WAL mode.
QString headerProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be opened (%1).").arg(file.errorString());
    const QByteArray header = file.read(100);
    // Fewer than 100 bytes cannot hold a full header, so a short file is reported as no database
    // rather than read past its end.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("it is not a SQLite database.");
    if (header.at(18) == 2 || header.at(19) == 2)
        return QStringLiteral("it is in WAL mode; switch it to a rollback journal "
                              "(PRAGMA journal_mode=DELETE).");
    return {};
}

} // namespace

QString releaseProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("it does not exist.");
    if (!info.isFile())
        return QStringLiteral("it is not a file.");
    for (const char* side : {"-wal", "-journal"})
        if (QFileInfo::exists(path + QLatin1String(side)))
            return QStringLiteral("\"%1\" lies beside it: a write is unfinished or was cut off; "
                                  "open and close the release with sqlite3 first.")
                .arg(info.fileName() + QLatin1String(side));
    if (const QString problem = headerProblem(path); !problem.isEmpty())
        return problem;
    // An empty text from releaseDefect means the release may be published.
    try {
        // Exactly what the viewer asks of a downloaded release before it takes its place.
        SQLite::Database release = openRelease(path);
        return releaseDefect(release);
    } catch (const ReleaseUnreadableError& failure) {
        return failure.message();
    } catch (const SQLite::Exception& failure) {
        return describeReadFailure(failure);
    }
}
