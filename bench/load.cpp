// lorebook-bench load [FILE...]: how long the real loader takes to read a release, set against
// a bare pass over the same table in the same run, as median and range of a few runs; with no
// file, on every shape it tries, generated for the run.
#include "DocumentationDatabase.h"
#include "LoadRelease.h"
#include "ObjectQueries.h"
#include "ReleaseFile.h"
#include "ReleaseGenerator.h"
#include "Scenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>

namespace {

struct TreeFigures {
    qint64 nodes = 0;
    qint64 contentBytes = 0;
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
        for (const DocumentationObjectPtr& child : node->Children)
            pending.push_back(child.get());
    }
    return figures;
}

// The processor time the whole process has used so far, all threads together: unlike the
// wall clock, it hardly changes when other programs share the processor.
double processorMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Fractions of a millisecond count: the large pages load in little more than ten.
double millisecondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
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
double scanMilliseconds(const QString& path, qint64& bytesSeen) {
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
    return millisecondsSince(timer);
}

// Median and range of a few timings, in milliseconds.
struct Timings {
    std::vector<double> values;

    double median() const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    QString describe() const {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const auto shown = [](double milliseconds) {
            return QString::number(milliseconds, 'f', 1);
        };
        return QStringLiteral("%1 ms (%2-%3)").arg(shown(median()), shown(*low), shown(*high));
    }
};

// The shapes the benchmark tries when given no file: the generator's default (98,440 nodes,
// read in one pass), the same with an index on parent (read with a query per node) and behind a
// view, and a release of large pages (500 pages of 80 KB, about 40 MB of HTML), which is where
// making the words of the pages at every opening cost most.
std::vector<std::pair<QString, ReleaseShape>> shapesTried() {
    ReleaseShape indexed;
    indexed.indexOnParent = true;
    ReleaseShape view;
    view.objectsView = true;
    ReleaseShape largePages;
    largePages.roots = 5;
    largePages.children = 100;
    largePages.grandchildren = 0;
    largePages.childPageBytes = 80 * 1024;
    ReleaseShape noStoredWords = largePages;
    noStoredWords.storedPageTexts = false;
    return {{QStringLiteral("98,440 nodes"), ReleaseShape()},
            {QStringLiteral("98,440 nodes, index on parent"), indexed},
            {QStringLiteral("98,440 nodes behind a view"), view},
            {QStringLiteral("500 large pages (40 MB)"), largePages},
            {QStringLiteral("500 large pages, no stored words"), noStoredWords}};
}

QString ratio(const Timings& part, const Timings& whole) {
    return QString::number(part.median() / std::max(0.001, whole.median()), 'f', 2) +
           QLatin1Char('x');
}

struct Measured {
    Timings load;
    Timings scan;
    Timings loadProcessor;
    Timings scanProcessor;
    TreeFigures figures;
};

// Loads and scans the file in turn, `runs` times each, so both meet the machine alike.
std::optional<Measured> measure(const QString& path, int runs, QTextStream& err) {
    warmFileCache(path);
    Measured measured;
    for (int run = 0; run < runs; ++run) {
        {
            DocumentationDatabase loader(path);
            QElapsedTimer timer;
            const double processorBefore = processorMilliseconds();
            timer.start();
            const QString failure = loadRelease(loader);
            measured.load.values.push_back(millisecondsSince(timer));
            measured.loadProcessor.values.push_back(processorMilliseconds() - processorBefore);
            if (!failure.isEmpty()) {
                err << failure << '\n';
                return std::nullopt;
            }
            measured.figures = measureTree(loader.Items());
        }
        qint64 bytesSeen = 0;
        try {
            const double processorBefore = processorMilliseconds();
            measured.scan.values.push_back(scanMilliseconds(path, bytesSeen));
            measured.scanProcessor.values.push_back(processorMilliseconds() - processorBefore);
        } catch (const std::exception& scanFailure) {
            err << "scan failed: " << scanFailure.what() << '\n';
            return std::nullopt;
        }
    }
    return measured;
}

int runLoad(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList files = arguments;
    int runs = 5;
    QString keep;
    for (const QString& option : {QStringLiteral("--runs"), QStringLiteral("--keep")}) {
        const qsizetype at = files.indexOf(option);
        if (at < 0)
            continue;
        if (at + 1 >= files.size()) {
            err << "usage: lorebook-bench load [--runs N] [--keep FOLDER] [FILE...]\n";
            return 2;
        }
        if (option == QLatin1String("--runs"))
            runs = std::max(1, files[at + 1].toInt());
        else
            keep = files[at + 1];
        files.remove(at, 2);
    }

    // With no file given, every shape the benchmark tries, generated afresh.
    QTemporaryDir generated;
    std::vector<QString> names;
    if (files.isEmpty()) {
        const QString folder = keep.isEmpty() ? generated.path() : keep;
        QDir().mkpath(folder);
        for (const auto& [name, shape] : shapesTried()) {
            const QString path = folder + QStringLiteral("/shape%1.sqlite").arg(names.size() + 1);
            if (!QFileInfo::exists(path))
                writeRelease(path, shape);
            files << path;
            names.push_back(name);
        }
    } else {
        for (const QString& file : files)
            names.push_back(QFileInfo(file).fileName());
    }

    // The processor's figures beside the wall clock's: on a busy machine they are the steadier.
    out << "shape | nodes | content MB | scan ms, median (range) | load ms, median (range) | "
           "load/scan | processor: scan ms | load ms | load/scan\n";
    for (qsizetype at = 0; at < files.size(); ++at) {
        const std::optional<Measured> measured = measure(files[at], runs, err);
        if (!measured)
            return 1;
        out << names[size_t(at)] << " | " << measured->figures.nodes << " | "
            << QString::number(double(measured->figures.contentBytes) / (1 << 20), 'f', 1) << " | "
            << measured->scan.describe() << " | " << measured->load.describe() << " | "
            << ratio(measured->load, measured->scan) << " | " << measured->scanProcessor.describe()
            << " | " << measured->loadProcessor.describe() << " | "
            << ratio(measured->loadProcessor, measured->scanProcessor) << '\n';
        out.flush();
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "peak memory: " << usage.ru_maxrss / 1024 << " MB\n";
    return 0;
}

const BenchScenario reg("load", "load [--runs N] [--keep FOLDER] [FILE...]", runLoad);

} // namespace
