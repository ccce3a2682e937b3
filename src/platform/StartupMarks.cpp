/*
 * Appends one timestamped line per mark name to the file that LOREBOOK_BENCH_MARKS names, and
 * writes each name only once per run.
 */
#include "StartupMarks.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <chrono>

namespace {

// Read once: the file is fixed for the run.
const QString& marksFile() {
    static const QString file = qEnvironmentVariable("LOREBOOK_BENCH_MARKS");
    return file;
}

} // namespace

namespace StartupMarks {

void note(const char* name) {
    if (marksFile().isEmpty())
        return;
    // The time is taken before the lock, so a thread that waits on another thread's write still
    // records when it reached the mark.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    static QMutex guard;
    static QSet<QByteArray> noted;
    const QMutexLocker locked(&guard);
    const QByteArray key(name);
    if (noted.contains(key))
        return;
    noted.insert(key);
    // A name whose write fails to open the file still counts as noted.
    QFile file(marksFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(key + ' ' + QByteArray::number(qint64(now)) + '\n');
}

} // namespace StartupMarks
