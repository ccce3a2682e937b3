// lorebook-bench search FILE QUERY: the release search on a loaded release, against grep, and
// its first ten rows.
// lorebook-bench search --all FOLDER QUERY: one search over every release of a versions
// folder, against the sum of searching each of them on its own.
#include "AllReleasesSearch.h"
#include "DocumentationDatabase.h"
#include "LoadRelease.h"
#include "LocalReleases.h"
#include "ReleaseSearch.h"
#include "ReleaseShelf.h"
#include "ReleasesAhead.h"
#include "Scenario.h"
#include "SearchTexts.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>

namespace {

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the search reads: every root's name, every child's name and the words of its page.
// Written out so grep can be timed over the very same text.
bool writeSearchedText(const std::vector<DocumentationObjectPtr>& roots, QTemporaryFile& file) {
    if (!file.open())
        return false;
    for (const auto& root : roots) {
        file.write(root->Name.toUtf8() + '\n');
        for (const auto& child : root->Children) {
            file.write(child->Name.toUtf8() + '\n');
            file.write(child->SearchText() + '\n');
        }
    }
    file.close();
    return true;
}

QString milliseconds(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

int runSearchAll(const QString& folder, const QString& query, qint64 textBudget) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Searches of open releases take milliseconds: many runs keep a busy machine's noise out
    // of the medians.
    constexpr int Runs = 25;
    const QStringList files = LocalReleases::releaseFiles(folder);
    if (files.isEmpty()) {
        err << "no releases in " << folder << '\n';
        return 1;
    }

    // First use after the query was typed: the window reads the releases as the reader types,
    // here for half a second.
    {
        ReleaseShelf typedOn(textBudget);
        ReleasesAhead ahead(typedOn, files);
        QThread::msleep(500);
        QElapsedTimer afterTyping;
        afterTyping.start();
        const auto read = ahead.finish();
        AllReleasesSearch::run(query, nullptr, files, typedOn);
        out << "first search --all after half a second of typing (" << read.size() << " of "
            << files.size()
            << " releases read meanwhile): " << milliseconds(afterTyping.nsecsElapsed() / 1e6)
            << '\n';
    }
    // First use: every release is opened, then searched.
    ReleaseShelf shelf(textBudget);
    QElapsedTimer firstTimer;
    firstTimer.start();
    AllReleasesSearch::Outcome first = AllReleasesSearch::run(query, nullptr, files, shelf);
    const double firstUse = firstTimer.nsecsElapsed() / 1e6;
    for (const AllReleasesSearch::Skipped& skipped : first.skipped)
        out << "skipped " << skipped.name << ": " << skipped.reason << '\n';

    // Then with the releases open, as every later search finds them: each release on its
    // own, one after the other, and all of them at once, in turn, so both meet the caches
    // alike.
    std::vector<std::vector<double>> singleTimes(first.releases.size());
    std::vector<std::size_t> singleResults(first.releases.size());
    std::vector<double> sums;
    std::vector<double> allTimes;
    std::size_t hits = 0;
    for (int run = 0; run < Runs; ++run) {
        double sum = 0;
        for (std::size_t at = 0; at < first.releases.size(); ++at) {
            QElapsedTimer timer;
            timer.start();
            singleResults[at] = ReleaseSearch::run(first.releases[at].tree->roots, query).size();
            const double time = timer.nsecsElapsed() / 1e6;
            singleTimes[at].push_back(time);
            sum += time;
        }
        sums.push_back(sum);
        QElapsedTimer timer;
        timer.start();
        hits = AllReleasesSearch::run(query, nullptr, files, shelf).hits.size();
        allTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    for (std::size_t at = 0; at < first.releases.size(); ++at)
        out << "search " << first.releases[at].name << ": " << singleResults[at] << " results, "
            << milliseconds(medianOf(singleTimes[at])) << '\n';
    const double sum = medianOf(sums);
    const double all = medianOf(allTimes);
    out << "sum of the single searches: " << milliseconds(sum) << '\n';
    out << "search --all: " << hits << " results from " << first.releases.size() << " releases, "
        << milliseconds(all) << " (" << QString::number(all / sum, 'f', 2) << "x the sum)\n";
    out << "first search --all, opening the releases: " << milliseconds(firstUse) << '\n';
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "words held: " << shelf.heldTextBytes() / (1 << 20) << " MB (budget "
        << textBudget / (1 << 20) << " MB); peak memory: " << usage.ru_maxrss / 1024 << " MB\n";
    return 0;
}

int runSearch(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() == 3 && arguments[0] == QStringLiteral("--all"))
        return runSearchAll(arguments[1], arguments[2], ReleaseShelf::defaultTextBudget);
    if (arguments.size() == 5 && arguments[0] == QStringLiteral("--all") &&
        arguments[3] == QStringLiteral("--text-budget"))
        return runSearchAll(arguments[1], arguments[2], arguments[4].toLongLong() << 20);
    if (arguments.size() != 2) {
        err << "usage: lorebook-bench search FILE QUERY | search --all FOLDER QUERY "
               "[--text-budget MB]\n";
        return 2;
    }
    DocumentationDatabase loader(arguments[0]);
    if (const QString failure = loadRelease(loader); !failure.isEmpty()) {
        err << failure << '\n';
        return 1;
    }

    // What the first search adds: gathering the words of the pages, which opening left.
    QElapsedTimer holdTimer;
    holdTimer.start();
    const qint64 held = SearchTexts::hold(loader.Items());
    out << "first search gathers " << held
        << " bytes of words: " << milliseconds(holdTimer.nsecsElapsed() / 1e6) << '\n';
    // The window starts gathering them as the reader types the query: the first search then
    // waits for what is left after the typing, here half a second of it.
    {
        DocumentationDatabase typedInto(arguments[0]);
        if (const QString failure = loadRelease(typedInto); !failure.isEmpty()) {
            err << failure << '\n';
            return 1;
        }
        const std::shared_ptr<SearchTexts::Gathering> gathering =
            SearchTexts::gatherAhead(typedInto.Items());
        QThread::msleep(500);
        QElapsedTimer afterTyping;
        afterTyping.start();
        SearchTexts::hold(typedInto.Items());
        out << "first search after half a second of typing: "
            << milliseconds(afterTyping.nsecsElapsed() / 1e6) << '\n';
    }

    const QString query = arguments[1];
    std::vector<double> searchTimes;
    std::vector<ReleaseSearch::Result> ranked;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        ranked = ReleaseSearch::run(loader.Items(), query);
        searchTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    out << "search: " << ranked.size() << " results, "
        << QString::number(medianOf(searchTimes), 'f', 2) << " ms\n";
    // The rows a reader sees first, to tell where the page they want ranks.
    for (std::size_t at = 0; at < std::min<std::size_t>(ranked.size(), 10); ++at)
        out << "  " << at + 1 << ". " << ranked[at].node->Name << '\n';

    QTemporaryFile text;
    if (!writeSearchedText(loader.Items(), text)) {
        err << "cannot write the text for grep\n";
        return 1;
    }
    std::vector<double> grepTimes;
    QString matches;
    for (int run = 0; run < 5; ++run) {
        QProcess grep;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        grep.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"),
                                            QStringLiteral("-F"), query, text.fileName()});
        grep.waitForFinished(-1);
        grepTimes.push_back(timer.nsecsElapsed() / 1e6);
        matches = QString::fromUtf8(grep.readAllStandardOutput()).trimmed();
    }
    out << "grep: " << matches << " matching lines, "
        << QString::number(medianOf(grepTimes), 'f', 2) << " ms\n";
    return 0;
}

const BenchScenario registration("search",
                                 "search FILE QUERY | search --all FOLDER QUERY [--text-budget MB]",
                                 runSearch);

} // namespace
