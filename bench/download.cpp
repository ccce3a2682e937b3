// lorebook-bench download [FILE]: the catalogue window downloads a zipped release from a
// server in another process and unpacks it, set against curl and bsdtar doing the same in the
// same run, with the window's peak memory over its idle figure. Without FILE a release of the
// usual 40 x 60 x 40 shape is generated first.
#include "BenchServer.h"
#include "DownloadRun.h"
#include "ListBox.h"
#include "ReleaseGenerator.h"
#include "Scenario.h"
#include "System.h"
#include "TesselBadge.h"
#include "VersionsFolder.h"
#include "windowDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double memoryMB(const char* field) {
    // A status line reads like "VmRSS:   123456 kB", so the first word after the colon is in kB
    // and is divided by 1024 to give MB. Returns -1 when the file cannot be opened or the field is
    // absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Starts counting the peak anew from what is resident now.
void resetPeakMemory() {
    // On Linux, writing 5 here resets the peak resident size (VmHWM) to the current resident size.
    // When the file cannot be opened, nothing is reset and the later peak may include earlier use.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Pumps events in waits of at most 50 ms until the predicate holds. The predicate is checked
// before the clock, so a condition already true returns true at once; after the time limit it
// returns false.
bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Allows the program up to ten minutes. A timeout, crash or non-zero exit prints its standard
// error and returns false.
bool run(const QString& program, const QStringList& arguments, QTextStream& err) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        err << program << " failed: " << process.readAllStandardError() << '\n';
        return false;
    }
    return true;
}

int runDownload(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() > 1) {
        err << "usage: lorebook-bench download [FILE]\n";
        return 2;
    }
    QTemporaryDir work;
    const QString site = work.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    // value(0) gives an empty text when no file was given, which selects the generated release.
    QString release = arguments.value(0);
    if (release.isEmpty()) {
        release = work.filePath(QStringLiteral("release.sqlite"));
        out << "generating a 40 x 60 x 40 release...\n" << Qt::flush;
        writeRelease(release, ReleaseShape{});
    }
    const QString databaseName = QFileInfo(release).fileName();
    const QString archive = site + QStringLiteral("/release.zip");
    // The -C option makes the archive hold the release by its bare file name, so unpacking yields
    // just that file.
    if (!run(QStringLiteral("bsdtar"),
             {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"), archive,
              QStringLiteral("-C"), QFileInfo(release).absolutePath(), databaseName},
             err))
        return 1;

    QProcess server;
    const QString base = startBenchServer(server, site, err);
    if (base.isEmpty())
        return 1;
    const QString url = base + QStringLiteral("/release.zip");
    QFile catalogue(site + QStringLiteral("/releases.json"));
    if (!catalogue.open(QIODevice::WriteOnly))
        return 1;
    // A one-entry catalogue pointing at the served archive; the wait below expects the window's
    // list to show exactly this one row.
    catalogue.write(QStringLiteral(R"([{"name":"Bench","versions":[{"number":"1","date":"today",)"
                                   R"("filename":"%1","url":"%2"}]}])")
                        .arg(databaseName, url)
                        .toUtf8());
    catalogue.close();

    // Both variables are set before the window is built: one points it at the bench server, the
    // other keeps its downloaded data in the temporary folder.
    qputenv("LOREBOOK_SERVER_URL", base.toUtf8());
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
    windowDatabases window(QStringLiteral("bench.download"), System::instance());
    auto* list = window.findChild<ListBox*>(QStringLiteral("listVersions"));
    auto* downloadRun = window.findChild<DownloadRun*>(QStringLiteral("downloadRun"));
    window.show();
    if (!waitUntil([&] { return list->rowCount() == 1; }, 20000)) {
        err << "the catalogue did not load\n";
        return 1;
    }

    // Idle memory is read only after the catalogue has loaded, and the peak is reset right after,
    // so VmHWM later reflects the download alone.
    const double idle = memoryMB("VmRSS:");
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    // Continue, as a user would; nothing is set to open the release once it is there.
    list->setSelectedRow(0);
    Q_EMIT window.findChild<TesselBadge*>(QStringLiteral("buttonContinue"))->Pressed();
    // Waits up to ten minutes for the download run to stop, so the elapsed time covers both
    // fetching and unpacking.
    waitUntil([&] { return !downloadRun->isRunning(); }, 600000);
    const qint64 downloadMilliseconds = timer.elapsed();
    const double peak = memoryMB("VmHWM:");
    const QString arrived =
        VersionsFolder::forApplication(QStringLiteral("bench.download")).localPath(databaseName);
    // The release counts as arrived when its row shows the local location text and the unpacked
    // file matches the source file's size.
    if (list->cellText(0, windowDatabases::LocationColumn) != ReleaseRecord::locationText(true) ||
        QFileInfo(arrived).size() != QFileInfo(release).size()) {
        err << "the release did not arrive whole\n";
        return 1;
    }

    const QString reference = work.filePath(QStringLiteral("reference"));
    QDir().mkpath(reference);
    timer.restart();
    // The reference fetches the same archive with curl and unpacks it with bsdtar, timed together
    // as one figure.
    if (!run(QStringLiteral("curl"),
             {QStringLiteral("-s"), QStringLiteral("-o"),
              reference + QStringLiteral("/release.zip"), url},
             err) ||
        !run(QStringLiteral("bsdtar"),
             {QStringLiteral("-xf"), reference + QStringLiteral("/release.zip"),
              QStringLiteral("-C"), reference},
             err))
        return 1;
    const qint64 referenceMilliseconds = timer.elapsed();
    // The server is stopped only after both the window and the reference have used it.
    server.kill();
    server.waitForFinished();

    out << "download: " << QFileInfo(archive).size() << " bytes, " << downloadMilliseconds
        << " ms\n";
    out << "reference: " << referenceMilliseconds << " ms\n";
    // Above 1 the window is slower than the reference; for example, 1500 ms against 1000 ms prints
    // 1.50.
    out << "ratio: "
        << QString::number(double(downloadMilliseconds) / referenceMilliseconds, 'f', 2) << '\n';
    out << "memory: idle " << qRound(idle) << " MB, peak " << qRound(peak) << " MB, +"
        << qRound(peak - idle) << " MB while downloading\n";
    return 0;
}

const BenchScenario reg("download", "download [FILE]", runDownload);

} // namespace
