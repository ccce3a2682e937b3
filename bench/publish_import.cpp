// lorebook-bench import [PAGES | FOLDER]: the publisher's import of generated Markdown pages
// (about 5 kB each), or of a documentation folder, against cat of the same files piped into
// one run of cmark-gfm with GitHub's extensions (Debian package cmark-gfm): time and peak
// memory of each.
#include "ReleaseImport.h"
#include "Scenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cctype>
#include <random>

#include <sys/resource.h>

namespace {

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A page of the kind documentation is made of: headings, paragraphs, a list, code, links to
// neighbouring pages.
QByteArray pageText(int folder, int page, int pagesPerFolder, std::mt19937& random) {
    static const char* const words[] = {"widget", "button",  "layout",  "canvas", "padding",
                                        "event",  "handler", "value",   "colour", "animation",
                                        "badge",  "icon",    "release", "window", "property"};
    const auto sentence = [&](int length) {
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text += QByteArray(words[random() % std::size(words)]) + (i + 1 < length ? " " : ".");
        text[0] = char(std::toupper(text[0]));
        return text;
    };
    QByteArray md =
        "# Page " + QByteArray::number(folder) + "." + QByteArray::number(page) + "\n\n";
    for (int section = 1; md.size() < 4800; ++section) {
        md += "## Section " + QByteArray::number(section) + "\n\n";
        for (int p = 0; p < 3; ++p)
            md += sentence(14) + " " + sentence(10) + " *" + sentence(4) + "*\n\n";
        md += "- " + sentence(6) + "\n- " + sentence(5) + "\n\n";
        md += "```\nvalue = widget.Padding + " + QByteArray::number(section) + "\n```\n\n";
        md += "See [the next page](" + QByteArray::number((page + 1) % pagesPerFolder) +
              ".md#section-1).\n\n";
    }
    return md;
}

qint64 writePages(const QString& root, int pages) {
    const int perFolder = 100;
    std::mt19937 random(7);
    qint64 bytes = 0;
    for (int i = 0; i < pages; ++i) {
        const int folder = i / perFolder;
        const QString dir =
            QStringLiteral("%1/folder-%2").arg(root).arg(folder, 3, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        QFile file(QStringLiteral("%1/%2.md").arg(dir).arg(i % perFolder));
        const QByteArray text = pageText(folder, i % perFolder, perFolder, random);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return -1;
        bytes += text.size();
    }
    return bytes;
}

// The peak resident memory of this process, or of the largest child waited for, in MiB.
double peakMiB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Runs a shell pipeline in `folder` and returns its time in milliseconds, or -1.
double timePipeline(const QString& folder, const QString& command, QTextStream& err) {
    QProcess pipeline;
    pipeline.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    pipeline.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!pipeline.waitForFinished(600000) || pipeline.exitCode() != 0) {
        err << command << " failed: " << pipeline.readAllStandardError() << '\n';
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

int runImport(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool folderGiven = arguments.size() == 1 && QFileInfo(arguments.first()).isDir();
    const int pages = arguments.isEmpty() || folderGiven ? 10000 : arguments.first().toInt();
    if (pages <= 0 || arguments.size() > 1) {
        err << "usage: lorebook-bench import [PAGES | FOLDER]\n";
        return 2;
    }
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("docs"));
    // The pages of a documentation folder, as the reference reads them.
    QString pageFiles = QStringLiteral("find . -name '*.md' -print0");
    if (folderGiven) {
        source = QFileInfo(arguments.first()).canonicalFilePath();
        pageFiles = QStringLiteral("find -L . -type f \\( -name '*.md' -o -name '*.html' -o "
                                   "-name '*.htm' \\) -print0");
        out << "import: " << source << '\n';
    } else {
        const qint64 bytes = writePages(source, pages);
        if (bytes < 0) {
            err << "cannot write the pages\n";
            return 1;
        }
        out << "import: " << pages << " Markdown pages, " << bytes / 1024 << " KiB\n";
    }

    std::vector<double> cmarkTimes;
    std::vector<double> parseTimes;
    std::vector<double> importTimes;
    ImportReport report;
    const bool haveXmllint =
        folderGiven && !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
    // The reference runs first, so the peak of the processes it starts is its own.
    for (int run = 0; run < 3; ++run) {
        const double cmark = timePipeline(
            source,
            pageFiles + QStringLiteral(" | sort -z | xargs -0 cat | cmark-gfm --unsafe -e table -e "
                                       "strikethrough -e autolink -e tasklist > /dev/null"),
            err);
        if (cmark < 0)
            return 1;
        cmarkTimes.push_back(cmark);
    }
    const double cmarkPeak = peakMiB(RUSAGE_CHILDREN);
    for (int run = 0; haveXmllint && run < 3; ++run) {
        // What libxml2's HTML parser alone costs on the same pages, for scale.
        const double parse =
            timePipeline(source,
                         pageFiles + QStringLiteral(" | sort -z | xargs -0 xmllint --html "
                                                    "--noout --nowarning 2> /dev/null; true"),
                         err);
        if (parse >= 0)
            parseTimes.push_back(parse);
    }
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        report = importRelease(source, dir.filePath(QStringLiteral("r.sqlite")));
        importTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (!folderGiven && report.pages != pages) {
            err << "imported " << report.pages << " pages, expected " << pages << '\n';
            return 1;
        }
    }
    const double cmark = medianOf(cmarkTimes);
    const double imported = medianOf(importTimes);
    if (folderGiven)
        out << importSummary(report) << '\n';
    out << "cat | cmark-gfm: " << QString::number(cmark, 'f', 0) << " ms, peak "
        << QString::number(cmarkPeak, 'f', 0) << " MiB\n";
    if (!parseTimes.empty())
        out << "xmllint --html (libxml2's parse alone): "
            << QString::number(medianOf(parseTimes), 'f', 0) << " ms\n";
    out << "lorebook-publish import: " << QString::number(imported, 'f', 0) << " ms ("
        << QString::number(imported / cmark, 'f', 2)
        << " x cat | cmark-gfm; at most 3 x allowed), peak "
        << QString::number(peakMiB(RUSAGE_SELF), 'f', 0) << " MiB\n";
    return imported <= 3 * cmark ? 0 : 1;
}

const BenchScenario scenario("import", "import [PAGES | FOLDER]", runImport);

} // namespace
