// lorebook-bench symbols [NAMES [RELEASES]]: names as the reader types them, over many
// releases. Writes RELEASES release files (20) holding NAMES names in all (2,000,000) in their
// table of symbols, in the styles real documentation has (Python, C, C++, JavaScript), reads
// them as the viewer does, and times the matching of typical queries and of a worst case,
// beside `grep -c -i -F` over a file of the same names. Prints the memory the names take.
#include "Scenario.h"

#include "ReleaseGenerator.h"
#include "ReleaseSymbols.h"
#include "SymbolMatcher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <ctime>

namespace {

// Each query is timed this many times and the medians are printed; the keystroke loop below runs
// it fifteen times over the ten prefixes of `os.listdir`, giving 150 timings.
constexpr int Runs = 15;
// Every release gets pages numbered 1 to 200, and each symbol's node is drawn from that same
// range, so every symbol names a page that exists.
constexpr int PagesPerRelease = 200;

// The vocabulary every generated name is built from, in all four styles.
const QStringList Words{
    QStringLiteral("get"),      QStringLiteral("set"),       QStringLiteral("new"),
    QStringLiteral("free"),     QStringLiteral("window"),    QStringLiteral("widget"),
    QStringLiteral("buffer"),   QStringLiteral("stream"),    QStringLiteral("read"),
    QStringLiteral("write"),    QStringLiteral("open"),      QStringLiteral("close"),
    QStringLiteral("value"),    QStringLiteral("name"),      QStringLiteral("path"),
    QStringLiteral("list"),     QStringLiteral("dir"),       QStringLiteral("file"),
    QStringLiteral("socket"),   QStringLiteral("thread"),    QStringLiteral("lock"),
    QStringLiteral("event"),    QStringLiteral("loop"),      QStringLiteral("task"),
    QStringLiteral("queue"),    QStringLiteral("gather"),    QStringLiteral("render"),
    QStringLiteral("surface"),  QStringLiteral("texture"),   QStringLiteral("color"),
    QStringLiteral("font"),     QStringLiteral("layout"),    QStringLiteral("parse"),
    QStringLiteral("format"),   QStringLiteral("string"),    QStringLiteral("vector"),
    QStringLiteral("map"),      QStringLiteral("size"),      QStringLiteral("count"),
    QStringLiteral("index"),    QStringLiteral("begin"),     QStringLiteral("end"),
    QStringLiteral("insert"),   QStringLiteral("erase"),     QStringLiteral("find"),
    QStringLiteral("message"),  QStringLiteral("post"),      QStringLiteral("handler"),
    QStringLiteral("signal"),   QStringLiteral("connect"),   QStringLiteral("property"),
    QStringLiteral("child"),    QStringLiteral("parent"),    QStringLiteral("node"),
    QStringLiteral("element"),  QStringLiteral("attribute"), QStringLiteral("style"),
    QStringLiteral("image"),    QStringLiteral("pixel"),     QStringLiteral("audio"),
    QStringLiteral("device"),   QStringLiteral("context"),   QStringLiteral("state"),
    QStringLiteral("error"),    QStringLiteral("result"),    QStringLiteral("request"),
    QStringLiteral("response"), QStringLiteral("header"),    QStringLiteral("body"),
    QStringLiteral("timer"),    QStringLiteral("clock"),     QStringLiteral("random"),
    QStringLiteral("integer"),  QStringLiteral("float"),     QStringLiteral("matrix"),
    QStringLiteral("point"),    QStringLiteral("rect"),      QStringLiteral("line"),
    QStringLiteral("shape"),    QStringLiteral("model"),     QStringLiteral("view"),
    QStringLiteral("item"),     QStringLiteral("row"),       QStringLiteral("column"),
    QStringLiteral("cell"),     QStringLiteral("table"),     QStringLiteral("cursor"),
    QStringLiteral("query"),    QStringLiteral("key"),       QStringLiteral("hash"),
    QStringLiteral("token"),    QStringLiteral("scanner"),   QStringLiteral("tree"),
    QStringLiteral("graph"),    QStringLiteral("edge"),      QStringLiteral("vertex"),
    QStringLiteral("shader"),   QStringLiteral("program"),   QStringLiteral("option"),
    QStringLiteral("config"),   QStringLiteral("module"),    QStringLiteral("package"),
};
// Library prefixes, used only by the C style of name.
const QStringList Prefixes{QStringLiteral("gtk"), QStringLiteral("gdk"),   QStringLiteral("g"),
                           QStringLiteral("SDL"), QStringLiteral("cairo"), QStringLiteral("pango"),
                           QStringLiteral("xml"), QStringLiteral("curl")};
// One of these is drawn at random for each symbol row.
const QStringList Kinds{QStringLiteral("function"), QStringLiteral("class"),
                        QStringLiteral("method"), QStringLiteral("attribute"),
                        QStringLiteral("module")};

// Upper-cases the first character alone, so "window" becomes "Window" and an empty word stays
// empty.
QString capitalised(const QString& word) {
    return word.left(1).toUpper() + word.mid(1);
}

// One name in the style of the release: Python, C, C++ or JavaScript documentation.
QString makeName(int style, QRandomGenerator& random) {
    // Each call draws a fresh word, so one name can repeat a word or use different ones.
    const auto word = [&] { return Words[random.bounded(Words.size())]; };
    // Python names look like "get.window.read_value", C like "gtk_window_new" with a third word
    // half the time, C++ like "map::WindowBuffer::readValue", and JavaScript like
    // "WindowBuffer.readValue".
    switch (style) {
    case 0:
        return word() + QLatin1Char('.') + word() + QLatin1Char('.') + word() + QLatin1Char('_') +
               word();
    case 1:
        return Prefixes[random.bounded(Prefixes.size())] + QLatin1Char('_') + word() +
               QLatin1Char('_') + word() +
               (random.bounded(2) ? QLatin1Char('_') + word() : QString());
    case 2:
        return word() + QStringLiteral("::") + capitalised(word()) + capitalised(word()) +
               QStringLiteral("::") + word() + capitalised(word());
    default:
        return capitalised(word()) + capitalised(word()) + QLatin1Char('.') + word() +
               capitalised(word());
    }
}

// Writes the release and returns its names, in the order written.
QStringList writeSymbolRelease(const QString& path, int style, int names, quint32 seed) {
    // The pages go in first through writeReleaseRows; the symbols table is then added to the same
    // file.
    std::vector<ReleaseRow> pages;
    for (int page = 1; page <= PagesPerRelease; ++page)
        pages.push_back(
            {page, std::nullopt, QByteArray("Page ") + QByteArray::number(page), "<p>page</p>"});
    writeReleaseRows(path, pages);

    // Seeded per release, so the same arguments write the same names on every run.
    QRandomGenerator random(seed);
    QStringList written;
    SQLite::Database db(QFile::encodeName(path).constData(), SQLite::OPEN_READWRITE);
    db.exec("CREATE TABLE symbols (name TEXT NOT NULL, kind TEXT NOT NULL, node INTEGER NOT "
            "NULL, anchor TEXT NOT NULL DEFAULT '')");
    // All the inserts of a release are committed together, once, after the loop.
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO symbols VALUES (?, ?, ?, ?)");
    // The names a reader looks for, among the others.
    const QStringList known{QStringLiteral("os.listdir"), QStringLiteral("gtk_window_new"),
                            QStringLiteral("asyncio.gather"), QStringLiteral("window.postMessage")};
    // In releases whose seed is a multiple of five (0, 5, 10 and 15 with the defaults), the first
    // four rows are the known names. Everywhere else the names come from makeName. The kind, node
    // and anchor are drawn for every row either way.
    for (int index = 0; index < names; ++index) {
        const QString name =
            index < known.size() && seed % 5 == 0 ? known[index] : makeName(style, random);
        // One UTF-8 copy serves as both the name and, when chosen, the anchor.
        const std::string text = name.toStdString();
        insert.bind(1, text);
        insert.bind(2, Kinds[random.bounded(Kinds.size())].toStdString());
        insert.bind(3, static_cast<int64_t>(random.bounded(PagesPerRelease) + 1));
        // Three rows in four get the name as their anchor, and the rest get an empty one.
        insert.bind(4, random.bounded(4) ? text : std::string());
        insert.exec();
        // Reset so the next row can bind again into the same prepared statement.
        insert.reset();
        written << name;
    }
    // Without the index on the names that releases carry: reading never uses it, and the bench
    // would spend most of its time building it.
    transaction.commit();
    return written;
}

// The processor time this thread has used, in milliseconds: what a query costs, whatever else
// the machine is doing meanwhile.
double threadMilliseconds() {
    // Counts only the calling thread's processor time, so waits and other threads add nothing.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // For example, 2 s and 500,000 ns gives 2000.5 ms.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Works on a sorted copy and takes the upper middle when the count is even: 150 values give index
// 75. It needs at least one value.
double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Two decimals, so 3.14159 prints as "3.14".
QString ms(double value) {
    return QString::number(value, 'f', 2);
}

// The second field of statm is the resident page count, counted here as 4096 bytes a page. An
// unreadable file or a short line gives 0.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

int run(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A non-numeric argument converts to 0 and is refused below.
    const int names = arguments.value(0, QStringLiteral("2000000")).toInt();
    const int releases = arguments.value(1, QStringLiteral("20")).toInt();
    // Names may not be fewer than releases, so each release gets at least one name.
    if (names <= 0 || releases <= 0 || names < releases) {
        err << "usage: lorebook-bench symbols [NAMES [RELEASES]]\n";
        return 2;
    }
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    QStringList allNames;
    QStringList files;
    for (int release = 0; release < releases; ++release) {
        const QString file = folder.filePath(QStringLiteral("Release%1.sqlite").arg(release));
        // Styles cycle Python, C, C++, JavaScript by release index, which is also the seed.
        // Integer division drops any remainder: 10 names in 3 releases writes 3 each, 9 in all.
        allNames << writeSymbolRelease(file, release % 4, names / releases, quint32(release));
        files << file;
    }
    out << "symbols: wrote " << allNames.size() << " names in " << releases << " releases, "
        << ms(timer.nsecsElapsed() / 1e6) << " ms\n";

    // Read as the viewer reads them, each release on its own.
    const qint64 residentBefore = residentBytes();
    timer.start();
    // read owns the stores and keeps them alive; stores holds the plain pointers that matcher.best
    // takes.
    std::vector<std::shared_ptr<const ReleaseSymbols>> read;
    std::vector<const ReleaseSymbols*> stores;
    for (const QString& file : files) {
        read.push_back(ReleaseSymbols::read(file));
        stores.push_back(read.back().get());
    }
    const double readTime = timer.nsecsElapsed() / 1e6;
    const qint64 residentAfter = residentBytes();
    std::size_t text = 0;
    std::size_t beside = 0;
    qsizetype count = 0;
    qsizetype nameBytes = 0;
    // Adds up the memory and name figures over every release for the report below.
    for (const ReleaseSymbols* store : stores) {
        text += store->textBytes();
        beside += store->bytesBesideText();
        count += store->size();
        for (qsizetype index = 0; index < store->size(); ++index)
            nameBytes += store->nameBytes(index).size();
    }
    out << "symbols: read " << count << " names in " << ms(readTime) << " ms\n";
    // Averages divide by count, the number of names read back.
    out << "memory: names " << nameBytes << " bytes (" << ms(double(nameBytes) / count)
        << " a name), held as text twice (name, folded copy): " << text << " bytes\n";
    out << "memory beside the text: " << beside << " bytes, " << ms(double(beside) / count)
        << " bytes a name; resident growth " << (residentAfter - residentBefore) << " bytes, "
        << ms(double(residentAfter - residentBefore - qint64(text)) / count)
        << " bytes a name beyond the text\n";

    // The same names, one UTF-8 line each, for grep to scan.
    QFile list(folder.filePath(QStringLiteral("names.txt")));
    if (!list.open(QIODevice::WriteOnly)) {
        err << "cannot write the names for grep\n";
        return 1;
    }
    for (const QString& name : std::as_const(allNames))
        list.write(name.toUtf8() + '\n');
    list.close();
    // After writing the grep file, the list of names is no longer used.
    allNames.clear();

    struct Query {
        const char* what;
        QString text;
    };
    const std::vector<Query> queries{
        {"typical name", QStringLiteral("listdir")},
        {"prefix", QStringLiteral("gtk_window_")},
        {"word starts", QStringLiteral("gtkwinnew")},
        {"two words", QStringLiteral("asyncio gather")},
        {"worst case", QStringLiteral("aaaaaaaaaa")},
    };
    // Typing a name key by key: each keystroke is a query of its own.
    {
        // Each prefix "o", "os", "os." and so on up to the full name is its own query. The matcher
        // is built before the timer starts, so only best() is timed.
        const QString typed = QStringLiteral("os.listdir");
        std::vector<double> keystrokes;
        for (int runs = 0; runs < Runs; ++runs)
            for (qsizetype length = 1; length <= typed.size(); ++length) {
                const SymbolMatcher matcher(typed.left(length));
                timer.start();
                matcher.best(stores, {});
                keystrokes.push_back(timer.nsecsElapsed() / 1e6);
            }
        out << "typing `" << typed << "` key by key: " << keystrokes.size()
            << " keystrokes, median " << ms(medianOf(keystrokes)) << " ms, slowest "
            << ms(*std::max_element(keystrokes.begin(), keystrokes.end())) << " ms\n";
    }
    // The table reports, for each query, its first match, wall time with default options,
    // single-thread processor time, and grep's time.
    out << "threads: " << QThread::idealThreadCount() << ", runs: " << Runs << '\n';
    out << "| query | first match | matching ms median [range] | one thread's processor ms "
           "median | grep -c -i -F ms median |\n";
    out << "|---|---|---|---|---|\n";
    // Each query is matched in three ways: wall clock with default options, one thread's processor
    // time, and grep's.
    for (const Query& query : queries) {
        const SymbolMatcher matcher(query.text);
        std::vector<double> times;
        std::vector<SymbolMatcher::Match> found;
        for (int runs = 0; runs < Runs; ++runs) {
            timer.start();
            found = matcher.best(stores, {});
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        // On one thread, in processor time: the work itself, apart from a busy machine's waits.
        std::vector<double> work;
        // A single thread, so the time read on this thread covers all of the matching work.
        SymbolMatcher::Options alone;
        alone.threads = 1;
        for (int runs = 0; runs < Runs; ++runs) {
            const double before = threadMilliseconds();
            matcher.best(stores, alone);
            work.push_back(threadMilliseconds() - before);
        }
        std::vector<double> grepTimes;
        QString grepCount;
        // grep runs five times. Its median covers process start-up too, and the line count is
        // taken from the last run.
        for (int runs = 0; runs < 5; ++runs) {
            QProcess grep;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Sets the C locale for grep's case-insensitive matching.
            environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
            grep.setProcessEnvironment(environment);
            timer.start();
            grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"),
                                                QStringLiteral("-F"), query.text, list.fileName()});
            // -1 waits with no time limit.
            grep.waitForFinished(-1);
            grepTimes.push_back(timer.nsecsElapsed() / 1e6);
            grepCount = QString::fromUtf8(grep.readAllStandardOutput()).trimmed();
        }
        // Uses the results of the last timed run. release indexes stores and symbol indexes within
        // that store.
        const QString first = found.empty()
                                  ? QStringLiteral("none")
                                  : stores[found.front().release]->name(found.front().symbol);
        out << "| " << query.what << " `" << query.text << "` | " << first << " | "
            << ms(medianOf(times)) << " [" << ms(*std::min_element(times.begin(), times.end()))
            << "-" << ms(*std::max_element(times.begin(), times.end())) << "] | "
            << ms(medianOf(work)) << " | " << ms(medianOf(grepTimes)) << " (" << grepCount
            << " lines) |\n";
    }
    return 0;
}

// Registers this scenario under "symbols" with its usage text and run.
const BenchScenario registration("symbols", "symbols [NAMES [RELEASES]]", run);

} // namespace
