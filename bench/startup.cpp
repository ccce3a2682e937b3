// lorebook-bench startup FILE [ROUNDS [PROGRAM]]: how soon a real `lorebook FILE` paints its
// window and fills its tree, and when its web engine is up; the same for a start where the
// reader had left the release at a page (until that page has loaded); and how soon a bare
// `lorebook` paints the catalogue and lists its releases. Each round starts the program (the
// one built beside this benchmark, or PROGRAM) as a process of its own with a private home,
// against the benchmark server on loopback (its catalogue names FILE, its version feed is
// missing, as when no update is published), on the platform the benchmark itself runs on
// (offscreen unless QT_QPA_PLATFORM says otherwise).
//
// The moments come from the program: LOREBOOK_BENCH_MARKS names a file to which it appends
// "NAME MICROSECONDS" for each moment it reaches (src/platform/StartupMarks.h):
//   main, application      main() entered; the toolkit's application object made
//   settings, updateCheck  the settings store open; the update check done
//   browserMade            the browser window constructed (catalogueMade: the catalogue's)
//   browserPainted         its first paint (cataloguePainted: the catalogue's)
//   treeFilled             the release's roots in the tree (catalogueListed: the releases)
//   webEngineStarted       the web engine's profile and the viewer's page made
//   pageShown              the first page loaded in the viewer
// and the benchmark adds rendererStarted: when the web engine's first renderer process
// appears below the program. Figures are milliseconds from the moment this process starts
// the program, so exec and linking count too.
#include "AppIdentity.h"
#include "BenchServer.h"
#include "ReadingPlaces.h"
#include "Scenario.h"
#include "TesselSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace {

using Marks = QMap<QString, double>; // name -> milliseconds after the start

struct Case {
    const char* title;
    QStringList arguments;
    // Printed, in the order the program reaches them.
    QStringList marks;
    // The round ends when these are in, and the awaited ones too or a grace time after.
    QStringList endMarks;
    QStringList awaitedMarks = {};
    // The node whose page the program is to open at, as the reader left it; -1 for none.
    qint64 readingPlace = -1;
};

constexpr int GraceMilliseconds = 3000;

qint64 wallMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The processes below `root` (the web engine's helpers), read from /proc: all of them, or only
// its children.
std::vector<qint64> descendants(qint64 root, bool all = true) {
    std::map<qint64, std::vector<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the name, which is in parentheses and may hold spaces.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].push_back(pid);
    }
    std::vector<qint64> found;
    std::vector<qint64> pending{root};
    while (!pending.empty()) {
        const qint64 parent = pending.back();
        pending.pop_back();
        for (qint64 child : children[parent]) {
            found.push_back(child);
            if (all)
                pending.push_back(child);
        }
    }
    return found;
}

// Whether the web engine below `root` has a renderer: its helpers are started by the program,
// and its renderers are forked, under the helpers' own command line, by the "zygote" helper.
bool hasRenderer(qint64 root) {
    const auto commandLine = [](qint64 pid) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (qint64 helper : descendants(root, false))
        if (commandLine(helper).contains("--type=zygote") && !descendants(helper, false).empty())
            return true;
    return false;
}

Marks readMarks(const QString& file, qint64 started) {
    Marks marks;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return marks;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            marks.insert(QString::fromUtf8(fields[0]), (fields[1].toLongLong() - started) / 1000.0);
    }
    return marks;
}

// Stores in the settings of the home whose data folder is `dataFolder` that the reader left
// `release` at the page of `node`, so the program opens there.
void leaveReaderAt(const QString& dataFolder, const QString& release, qint64 node) {
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
    {
        TesselSettings settings{QString(AppIdentity::identifier)};
        ReadingPlaces::save(settings, release, {node, {}});
    }
    qputenv("XDG_DATA_HOME", before);
}

// A page of middling size: the node a reader would typically be left at.
qint64 middlingPage(const QString& release) {
    SQLite::Database db(release.toStdString(), SQLite::OPEN_READONLY);
    const int pages =
        db.execAndGet("SELECT count(*) FROM objects WHERE length(content) > 0").getInt();
    SQLite::Statement query(db, "SELECT id FROM objects WHERE length(content) > 0 "
                                "ORDER BY length(content), id LIMIT 1 OFFSET ?");
    query.bind(1, pages / 2);
    return query.executeStep() ? query.getColumn(0).getInt64() : -1;
}

// One start of the program with a home of its own; the marks it wrote, or none when it did
// not reach the end marks within a minute.
Marks startOnce(const QString& programFile, const Case& run, const QString& serverBase,
                const QString& home, QTextStream& err) {
    QDir().mkpath(home);
    for (const char* folder : {"data", "config", "cache", "tmp", "runtime"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (run.readingPlace >= 0)
        leaveReaderAt(home + QStringLiteral("/data"), run.arguments.last(), run.readingPlace);
    const QString marksFile = home + QStringLiteral("/marks");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("LOREBOOK_SERVER_URL"), serverBase);
    environment.insert(QStringLiteral("LOREBOOK_BENCH_MARKS"), marksFile);

    QProcess program;
    program.setProcessEnvironment(environment);
    const QString log = home + QStringLiteral("/output");
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(log);
    const qint64 started = wallMicroseconds();
    program.start(programFile, run.arguments);
    if (!program.waitForStarted(10000)) {
        err << "lorebook did not start: " << program.errorString() << '\n';
        return {};
    }
    QElapsedTimer waited;
    waited.start();
    Marks marks;
    const auto allIn = [&marks](const QStringList& names) {
        return std::all_of(names.begin(), names.end(),
                           [&](const QString& name) { return marks.contains(name); });
    };
    const auto done = [&] { return allIn(run.endMarks); };
    // The renderer is the one moment the program does not note: it is a process of its own.
    double rendererStarted = -1;
    const auto look = [&] {
        QThread::msleep(5);
        if (rendererStarted < 0 && hasRenderer(program.processId()))
            rendererStarted = (wallMicroseconds() - started) / 1000.0;
        marks = readMarks(marksFile, started);
        if (rendererStarted >= 0)
            marks.insert(QStringLiteral("rendererStarted"), rendererStarted);
    };
    while (!done() && waited.elapsed() < 60000 && program.state() == QProcess::Running)
        look();
    waited.restart();
    while (done() && !allIn(run.awaitedMarks) && waited.elapsed() < GraceMilliseconds &&
           program.state() == QProcess::Running)
        look();
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    if (!done()) {
        QFile output(log);
        err << run.title << ": the program did not get to " << run.endMarks.join(u", ")
            << " within a minute; it wrote:\n"
            << (output.open(QIODevice::ReadOnly) ? output.readAll().right(4000) : QByteArray())
            << '\n';
        return {};
    }
    return marks;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

QString figure(double milliseconds) {
    return milliseconds < 0 ? QStringLiteral("-") : QString::number(milliseconds, 'f', 0);
}

void printTable(QTextStream& out, const Case& run, const std::vector<Marks>& rounds) {
    out << "\n" << run.title << " (ms from the start of the process)\n";
    out << QStringLiteral("%1").arg(QString(), -18);
    for (std::size_t round = 0; round < rounds.size(); ++round)
        out << QStringLiteral("%1").arg(QStringLiteral("round %1").arg(round + 1), 9);
    out << QStringLiteral("%1").arg(QStringLiteral("median"), 9) << '\n';
    QStringList names = run.marks;
    for (const Marks& marks : rounds)
        for (const QString& name : marks.keys())
            if (!names.contains(name))
                names.append(name);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return rounds.front().value(a, 1e9) < rounds.front().value(b, 1e9);
    });
    for (const QString& name : names) {
        out << QStringLiteral("%1").arg(name, -18);
        std::vector<double> values;
        for (const Marks& marks : rounds) {
            const double value = marks.value(name, -1);
            out << QStringLiteral("%1").arg(figure(value), 9);
            if (value >= 0)
                values.push_back(value);
        }
        out << QStringLiteral("%1").arg(figure(medianOf(values)), 9) << '\n';
    }
}

int runStartup(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int rounds = arguments.size() > 1 ? arguments[1].toInt() : 5;
    // Another build of the program (an earlier one, to compare with) may be named.
    const QString programFile = arguments.value(2, QStringLiteral(LOREBOOK_PROGRAM));
    if (arguments.isEmpty() || arguments.size() > 3 || rounds <= 0) {
        err << "usage: lorebook-bench startup FILE [ROUNDS [PROGRAM]]\n";
        return 2;
    }
    const QString release = QFileInfo(arguments[0]).absoluteFilePath();
    if (!QFileInfo(release).isFile()) {
        err << release << " is no file\n";
        return 2;
    }

    QTemporaryDir work;
    const QString site = work.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    QFile catalogue(site + QStringLiteral("/releases.json"));
    if (!catalogue.open(QIODevice::WriteOnly))
        return 1;
    catalogue.write(QStringLiteral(R"([{"name":"Bench","versions":[{"number":"1","date":"today",)"
                                   R"("filename":"%1","url":"release.zip"}]}])")
                        .arg(QFileInfo(release).fileName())
                        .toUtf8());
    catalogue.close();
    QProcess server;
    const QString base = startBenchServer(server, site, err);
    if (base.isEmpty())
        return 1;

    qint64 page = -1;
    try {
        page = middlingPage(release);
    } catch (const std::exception& failure) {
        err << release << " is no release: " << failure.what() << '\n';
        return 2;
    }
    const QStringList common{QStringLiteral("main"), QStringLiteral("application"),
                             QStringLiteral("settings"), QStringLiteral("updateCheck")};
    const Case cases[] = {
        {"lorebook FILE",
         {QStringLiteral("--new-instance"), release},
         common + QStringList{QStringLiteral("browserMade"), QStringLiteral("browserPainted"),
                              QStringLiteral("treeFilled"), QStringLiteral("webEngineStarted"),
                              QStringLiteral("rendererStarted")},
         {QStringLiteral("browserPainted"), QStringLiteral("treeFilled")},
         {QStringLiteral("rendererStarted")}},
        {"lorebook FILE, left at a page",
         {QStringLiteral("--new-instance"), release},
         common + QStringList{QStringLiteral("browserMade"), QStringLiteral("browserPainted"),
                              QStringLiteral("treeFilled"), QStringLiteral("webEngineStarted"),
                              QStringLiteral("rendererStarted"), QStringLiteral("pageShown")},
         {QStringLiteral("browserPainted"), QStringLiteral("pageShown")},
         {},
         page},
        {"lorebook (the catalogue)",
         {QStringLiteral("--new-instance")},
         common + QStringList{QStringLiteral("catalogueMade"), QStringLiteral("cataloguePainted"),
                              QStringLiteral("catalogueListed")},
         {QStringLiteral("cataloguePainted"), QStringLiteral("catalogueListed")}},
    };

    out << "startup: " << programFile << ' ' << QFileInfo(release).fileName() << ", platform "
        << qEnvironmentVariable("QT_QPA_PLATFORM") << ", " << rounds
        << " rounds after one not counted\n"
        << Qt::flush;
    int failures = 0;
    int caseNumber = 0;
    for (const Case& run : cases) {
        std::vector<Marks> measured;
        // Each case has a home of its own, used by all its rounds as by a returning user. The
        // first start makes its settings and fills the system's file cache; it is not counted.
        const QString home = work.filePath(QStringLiteral("home-%1").arg(++caseNumber));
        for (int round = 0; round <= rounds; ++round) {
            QFile::remove(home + QStringLiteral("/marks"));
            const Marks marks = startOnce(programFile, run, base, home, err);
            if (marks.isEmpty())
                ++failures;
            else if (round > 0)
                measured.push_back(marks);
        }
        printTable(out, run, measured);
    }
    server.kill();
    server.waitForFinished();
    return failures == 0 ? 0 : 1;
}

const BenchScenario registration("startup", "startup FILE [ROUNDS [PROGRAM]]", runStartup);

} // namespace
