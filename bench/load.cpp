// lorebook-bench load FILE: how long the real loader takes to read a release, set against a
// bare pass over the same table in the same run, and the memory the loaded tree needs.
#include "DocumentationDatabase.h"
#include "LoadRelease.h"
#include "ObjectQueries.h"
#include "ReleaseFile.h"
#include "Scenario.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>
#include <sys/resource.h>

namespace {

struct TreeFigures {
    qint64 nodes = 0;
    qint64 contentBytes = 0;
    qint64 textBytes = 0;
};

TreeFigures measureTree(const std::vector<DocumentationObjectPtr>& roots) {
    TreeFigures figures;
    std::vector<const DocumentationObject*> pending;
    for (const DocumentationObjectPtr& root : roots)
        pending.push_back(root.get());
    while (!pending.empty()) {
        const DocumentationObject* node = pending.back();
        pending.pop_back();
        ++figures.nodes;
        figures.contentBytes += node->contentBytes();
        figures.textBytes += node->PageText.size();
        for (const DocumentationObjectPtr& child : node->Children)
            pending.push_back(child.get());
    }
    return figures;
}

// The processor time the whole process has used so far, all threads together: unlike the
// wall clock, it hardly changes when other programs share the processor.
qint64 processorMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Reads the file once beforehand, so neither timing pays for the disk and the two compare
// the work done on the data.
void warmFileCache(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (file.read(buffer.data(), buffer.size()) > 0) {
    }
}

// Steps through `SELECT * FROM objects`, reading every column of every row.
qint64 scanMilliseconds(const QString& path, qint64& bytesSeen) {
    QElapsedTimer timer;
    timer.start();
    SQLite::Database db = openRelease(path);
    SQLite::Statement everyRow(db, ObjectQueries::everyRow);
    const int columnCount = everyRow.getColumnCount();
    while (everyRow.executeStep()) {
        for (int index = 0; index < columnCount; ++index) {
            const SQLite::Column column = everyRow.getColumn(index);
            switch (column.getType()) {
            case SQLITE_INTEGER:
                bytesSeen += column.getInt64() & 1;
                break;
            case SQLITE_FLOAT:
                bytesSeen += column.getDouble() > 0 ? 1 : 0;
                break;
            case SQLITE_TEXT:
                bytesSeen += column.getText()[0] != 0 ? column.getBytes() : 0;
                break;
            case SQLITE_BLOB:
                bytesSeen += column.getBlob() != nullptr ? column.getBytes() : 0;
                break;
            default:
                break;
            }
        }
    }
    return timer.elapsed();
}

int runLoad(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() != 1) {
        err << "usage: lorebook-bench load FILE\n";
        return 2;
    }
    const QString path = arguments.first();
    warmFileCache(path);

    DocumentationDatabase loader(path);
    QElapsedTimer timer;
    const qint64 processorBeforeLoad = processorMilliseconds();
    timer.start();
    const QString failure = loadRelease(loader);
    const qint64 loadMilliseconds = timer.elapsed();
    const qint64 loadProcessor = processorMilliseconds() - processorBeforeLoad;
    if (!failure.isEmpty()) {
        err << failure << '\n';
        return 1;
    }
    const TreeFigures figures = measureTree(loader.Items());
    out << "load: " << figures.nodes << " nodes, " << figures.contentBytes << " content bytes ("
        << figures.textBytes << " bytes of text held for the search), " << loadMilliseconds
        << " ms (processor " << loadProcessor << " ms)\n";

    qint64 bytesSeen = 0;
    try {
        const qint64 processorBeforeScan = processorMilliseconds();
        const qint64 scan = scanMilliseconds(path, bytesSeen);
        out << "scan: " << scan << " ms (processor "
            << processorMilliseconds() - processorBeforeScan << " ms)\n";
    } catch (const std::exception& scanFailure) {
        err << "scan failed: " << scanFailure.what() << '\n';
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "peak memory: " << usage.ru_maxrss / 1024 << " MB\n";
    return 0;
}

const BenchScenario reg("load", "load FILE", runLoad);

} // namespace
