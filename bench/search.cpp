// lorebook-bench search FILE QUERY: the release search on a loaded release, against grep.
#include "DocumentationDatabase.h"
#include "LoadRelease.h"
#include "ReleaseSearch.h"
#include "Scenario.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextStream>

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
            file.write(child->PageText + '\n');
        }
    }
    file.close();
    return true;
}

int runSearch(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: lorebook-bench search FILE QUERY\n";
        return 2;
    }
    DocumentationDatabase loader(arguments[0]);
    if (const QString failure = loadRelease(loader); !failure.isEmpty()) {
        err << failure << '\n';
        return 1;
    }

    const QString query = arguments[1];
    std::vector<double> searchTimes;
    std::size_t results = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        results = ReleaseSearch::run(loader.Items(), query).size();
        searchTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    out << "search: " << results << " results, " << QString::number(medianOf(searchTimes), 'f', 2)
        << " ms\n";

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

const BenchScenario registration("search", "search FILE QUERY", runSearch);

} // namespace
