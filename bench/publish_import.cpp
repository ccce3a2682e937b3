// lorebook-bench import [PAGES | FOLDER]: the publisher's import of generated Markdown pages
// (about 5 kB each), or of a documentation folder, against cat of the same page files piped
// into one run of cmark-gfm with GitHub's extensions (Debian package cmark-gfm).
#include "ReleaseImport.h"
#include "Scenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// The highest resident memory, in MB, of this process or of the largest child it waited for.
long peakMemoryMB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024;
}

int runImport(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool givenFolder = arguments.size() == 1 && QFileInfo(arguments.first()).isDir();
    const int pages = arguments.isEmpty() || givenFolder ? 10000 : arguments.first().toInt();
    if (pages <= 0 || arguments.size() > 1) {
        err << "usage: lorebook-bench import [PAGES | FOLDER]\n";
        return 2;
    }
    QTemporaryDir dir;
    QString source;
    if (givenFolder) {
        source = QFileInfo(arguments.first()).absoluteFilePath();
        out << "import: " << source << '\n';
    } else {
        source = dir.filePath(QStringLiteral("docs"));
        const qint64 bytes = writePages(source, pages);
        if (bytes < 0) {
            err << "cannot write the pages\n";
            return 1;
        }
        out << "import: " << pages << " Markdown pages, " << bytes / 1024 << " KiB\n";
    }

    std::vector<double> cmarkTimes;
    std::vector<double> importTimes;
    int imported = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess pipeline;
        pipeline.setWorkingDirectory(source);
        QElapsedTimer timer;
        timer.start();
        pipeline.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("find . \\( -name '*.md' -o -name '*.html' \\) -print0 | sort -z | "
                            "xargs -0 cat | cmark-gfm --unsafe -e table -e strikethrough "
                            "-e autolink -e tasklist > /dev/null")});
        if (!pipeline.waitForFinished(600000) || pipeline.exitCode() != 0) {
            err << "cat | cmark-gfm failed: " << pipeline.readAllStandardError() << '\n';
            return 1;
        }
        cmarkTimes.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        const ImportReport report = importRelease(source, dir.filePath(QStringLiteral("r.sqlite")));
        importTimes.push_back(timer.nsecsElapsed() / 1e6);
        imported = report.pages;
        if (!givenFolder && report.pages != pages) {
            err << "imported " << report.pages << " pages, expected " << pages << '\n';
            return 1;
        }
    }
    const double cmark = medianOf(cmarkTimes);
    const double importTime = medianOf(importTimes);
    out << "cat | cmark-gfm: " << QString::number(cmark, 'f', 0) << " ms, peak memory "
        << peakMemoryMB(RUSAGE_CHILDREN) << " MB\n"
        << "lorebook-publish import: " << imported << " pages, "
        << QString::number(importTime, 'f', 0) << " ms ("
        << QString::number(importTime / cmark, 'f', 2)
        << " x cat | cmark-gfm; at most 3 x allowed), peak memory " << peakMemoryMB(RUSAGE_SELF)
        << " MB\n";
    return importTime <= 3 * cmark ? 0 : 1;
}

const BenchScenario scenario("import", "import [PAGES | FOLDER]", runImport);

} // namespace
