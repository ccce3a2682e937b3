// lorebook-bench page FILE [PAGES]: what switching to a page costs on a loaded release, in the
// steps a window takes: getting the page's HTML, composing and writing the page file, and the
// web view loading it.
#include "DocumentationDatabase.h"
#include "LoadRelease.h"
#include "PageFile.h"
#include "PageHeader.h"
#include "Scenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebEngineView>

#include <algorithm>
#include <vector>

namespace {

// Takes the values by copy so it can sort them. An empty list gives 0, and an even count takes the
// upper of the two middle values.
double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Every node below the roots, depth-first: the pages a reader opens.
std::vector<DocumentationObjectPtr> pagesOf(const std::vector<DocumentationObjectPtr>& roots) {
    std::vector<DocumentationObjectPtr> pages;
    // Roots and children are pushed in reverse, so popping from the back visits nodes depth-first
    // in their stored order.
    std::vector<DocumentationObjectPtr> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        DocumentationObjectPtr node = std::move(pending.back());
        pending.pop_back();
        // Only nodes whose parent is still reachable count as pages, which leaves out the roots.
        if (node->ParentRef.lock())
            pages.push_back(node);
        pending.insert(pending.end(), node->Children.rbegin(), node->Children.rend());
    }
    return pages;
}

int runPage(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.isEmpty() || arguments.size() > 2) {
        err << "usage: lorebook-bench page FILE [PAGES]\n";
        return 2;
    }
    // Defaults to 60 wanted pages and never goes below 2.
    const int wanted = arguments.size() > 1 ? std::max(2, arguments[1].toInt()) : 60;
    DocumentationDatabase loader(arguments[0]);
    if (const QString failure = loadRelease(loader); !failure.isEmpty()) {
        err << failure << '\n';
        return 1;
    }
    const std::vector<DocumentationObjectPtr> all = pagesOf(loader.Items());
    if (all.empty()) {
        err << "the release has no pages below its roots\n";
        return 1;
    }

    QTemporaryDir folder;
    PageFile pageFile(folder.path());
    if (!pageFile.isValid()) {
        err << pageFile.errorString() << '\n';
        return 1;
    }
    QWebEngineView view;
    view.resize(900, 650);
    view.show();
    QEventLoop loop;
    // Each loop.exec below returns only when the web view reports that the current page has
    // finished loading.
    QObject::connect(&view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    const PageComposer& composer = PageHeader::composer();

    std::vector<double> reads, composes, loads, totals;
    qint64 bytes = 0;
    // Pages spread evenly over the tree; the first one only warms the web engine up.
    const size_t step = std::max<size_t>(1, all.size() / size_t(wanted));
    for (size_t index = 0, visit = 0; index < all.size(); index += step, ++visit) {
        const DocumentationObject& node = *all[index];
        QElapsedTimer timer;
        timer.start();
        const QByteArray content = node.Content();
        // One timer runs through all three steps, so each phase is the difference between
        // consecutive readings and the last reading is the whole switch.
        const qint64 read = timer.nsecsElapsed();
        const QByteArray page = composer.compose("light", content, QString());
        if (!pageFile.write(page)) {
            err << pageFile.errorString() << '\n';
            return 1;
        }
        const qint64 composed = timer.nsecsElapsed();
        view.load(pageFile.url(visit));
        loop.exec();
        const qint64 loaded = timer.nsecsElapsed();
        // The first visit goes through every step but is left out of all figures.
        if (visit == 0)
            continue;
        bytes += content.size();
        reads.push_back(read / 1e6);
        composes.push_back((composed - read) / 1e6);
        loads.push_back((loaded - composed) / 1e6);
        totals.push_back(loaded / 1e6);
    }
    // The average uses the timed pages only; the max with 1 keeps the division defined when the
    // warm-up was the only visit.
    out << "page: " << totals.size() << " pages, "
        << bytes / qint64(std::max<size_t>(1, totals.size()))
        << " bytes of HTML on average; median read " << QString::number(medianOf(reads), 'f', 3)
        << " ms, compose and write " << QString::number(medianOf(composes), 'f', 3)
        << " ms, web view " << QString::number(medianOf(loads), 'f', 2) << " ms, switch "
        << QString::number(medianOf(totals), 'f', 2) << " ms\n";
    return 0;
}

const BenchScenario registration("page", "page FILE [PAGES]", runPage);

} // namespace
