// lorebook-bench import-hostile [PAGES]: the import of pages built to cost (a 16 KB expression
// and 50,000 escaped quotes in highlighted code, a 1 MB string, 100,000 nested elements, a
// page with 11 MB of text), each on its own, then of PAGES Markdown pages whose code is
// highlighted (default 2000), which the pages share the cores for: time of each.
#include "ReleaseImport.h"
#include "Scenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

struct Case {
    const char* name;
    const char* file;
    QByteArray page;
};

QByteArray fenced(const char* language, const QByteArray& code) {
    return "# Code\n\n```" + QByteArray(language) + "\n" + code + "\n```\n";
}

std::vector<Case> hostileCases() {
    return {
        {"16 KB Python expression", "p.md",
         fenced("python", "x = " + QByteArray("(a + 1) * ").repeated(1600) + "1")},
        {"50,000 escaped quotes", "p.md",
         fenced("python", "s = \"" + QByteArray("\\\"").repeated(50000) + "\"")},
        {"1 MB JavaScript string", "p.md",
         fenced("js", "const s = '" + QByteArray(1024 * 1024, 'a') + "';")},
        {"100,000 nested divs", "p.html",
         "<h1>Deep</h1>" + QByteArray("<div>").repeated(100000) + "words" +
             QByteArray("</div>").repeated(100000)},
        {"11 MB of text", "p.html", "<h1>Big</h1><p>" + QByteArray(11 * 1000 * 1000, 'a') + "</p>"},
    };
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Milliseconds of one import of the folder.
double timeImport(const QString& folder, const QString& release, ImportReport& report) {
    QElapsedTimer timer;
    timer.start();
    report = importRelease(folder, release);
    return timer.nsecsElapsed() / 1e6;
}

int runHostile(const QStringList& arguments) {
    QTextStream out(stdout);
    const int pages = arguments.isEmpty() ? 2000 : arguments.first().toInt();
    if (pages <= 0) {
        QTextStream(stderr) << "usage: lorebook-bench import-hostile [PAGES]\n";
        return 2;
    }
    int failures = 0;
    for (const Case& hostile : hostileCases()) {
        QTemporaryDir dir;
        const QString docs = dir.filePath(QStringLiteral("docs"));
        if (!writeFile(docs + QLatin1Char('/') + QLatin1String(hostile.file), hostile.page))
            return 1;
        ImportReport report;
        const double ms = timeImport(docs, dir.filePath(QStringLiteral("r.sqlite")), report);
        out << hostile.name << ": " << QString::number(ms, 'f', 0) << " ms ("
            << importSummary(report) << ")\n";
        // Each must import well within two seconds.
        failures += ms > 2000;
    }

    QTemporaryDir dir;
    const QString docs = dir.filePath(QStringLiteral("docs"));
    QByteArray code;
    for (int line = 0; line < 40; ++line)
        code += "def f" + QByteArray::number(line) + "(x):\n    return x * " +
                QByteArray::number(line) + "  # a comment\n";
    for (int i = 0; i < pages; ++i)
        if (!writeFile(QStringLiteral("%1/f%2/%3.md").arg(docs).arg(i / 100).arg(i),
                       fenced("python", code + "# page " + QByteArray::number(i))))
            return 1;
    ImportReport report;
    const double ms = timeImport(docs, dir.filePath(QStringLiteral("r.sqlite")), report);
    out << pages << " Markdown pages with highlighted code: " << QString::number(ms, 'f', 0)
        << " ms (" << QString::number(ms / pages, 'f', 2) << " ms a page, "
        << QThread::idealThreadCount() << " cores)\n";
    return failures == 0 ? 0 : 1;
}

const BenchScenario scenario("import-hostile", "import-hostile [PAGES]", runHostile);

} // namespace
