#include "AllReleasesSearch.h"

#include "LocalReleases.h"
#include "ReleaseFile.h"
#include "ReleaseSearch.h"
#include "SearchTexts.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace {

// What the search of one release gave.
struct Searched {
    QString path;
    std::shared_ptr<const ShelvedRelease> tree;
    std::vector<ReleaseSearch::Result> results;
    std::optional<QString> failure;
};

bool isSameFile(const QString& a, const QString& b) {
    const QString left = QFileInfo(a).canonicalFilePath();
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

} // namespace

namespace AllReleasesSearch {

Outcome run(const QString& query, const std::shared_ptr<const ShelvedRelease>& current,
            const QStringList& otherFiles, ReleaseShelf& shelf) {
    std::vector<Searched> work;
    if (current)
        work.push_back({current->path, current, {}, std::nullopt});
    // Two names of one file are one release, searched once: the first name given.
    for (const QString& file : otherFiles)
        if (std::none_of(work.begin(), work.end(),
                         [&](const Searched& earlier) { return isSameFile(file, earlier.path); }))
            work.push_back({file, nullptr, {}, std::nullopt});

    // Opening a release the first time is most of the cost: releases not open yet are opened
    // and searched side by side, one thread per processor, each taking the next one left.
    // Releases already open are searched here meanwhile: that takes milliseconds, less than
    // waking a thread may take on a busy machine.
    const auto search = [&](Searched& release) {
        try {
            if (!release.tree)
                release.tree = shelf.open(release.path);
            // The window's own release holds all its words, as its own search does; the others
            // hold what the shelf's budget allows, and the search reads the rest from the file.
            if (release.tree == current)
                SearchTexts::hold(current->roots);
            else
                shelf.holdTexts(*release.tree);
            release.results = ReleaseSearch::run(release.tree->roots, query);
        } catch (const LorebookError& unreadable) {
            release.tree.reset();
            release.failure = unreadable.message();
        } catch (const std::bad_alloc&) {
            release.tree.reset();
            release.failure =
                unreadableMessage(QStringLiteral("there is not enough memory to load it."));
        } catch (const std::exception& other) {
            // Nothing may leave a helper thread: one release's fault skips that release.
            release.tree.reset();
            release.failure = unreadableMessage(QString::fromUtf8(other.what()));
        }
    };
    std::vector<Searched*> toOpen;
    std::vector<Searched*> alreadyOpen;
    for (Searched& release : work) {
        if (!release.tree)
            release.tree = shelf.find(release.path);
        (release.tree ? alreadyOpen : toOpen).push_back(&release);
    }
    std::atomic<std::size_t> next{0};
    const auto openNext = [&] {
        for (std::size_t at = next++; at < toOpen.size(); at = next++)
            search(*toOpen[at]);
    };
    const std::size_t helpers =
        std::min<std::size_t>(toOpen.size(), std::max(1, QThread::idealThreadCount()));
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(openNext);
    for (Searched* release : alreadyOpen)
        search(*release);
    threads.clear(); // joins

    Outcome outcome;
    std::size_t hitCount = 0;
    for (const Searched& release : work)
        hitCount += release.results.size();
    outcome.hits.reserve(hitCount);
    const auto higher = [](const Hit& a, const Hit& b) { return a.score > b.score; };
    for (Searched& release : work) {
        const QString name = LocalReleases::releaseName(release.path);
        if (release.failure) {
            outcome.skipped.push_back({name, *release.failure});
            continue;
        }
        const std::size_t index = outcome.releases.size();
        outcome.releases.push_back({release.path, name, release.tree});
        // Each release's hits are ranked already: merged in, they stay behind the hits of
        // the releases before theirs with the same score.
        const auto ranked = static_cast<std::ptrdiff_t>(outcome.hits.size());
        for (ReleaseSearch::Result& result : release.results)
            outcome.hits.push_back({std::move(result.node), result.score, index});
        std::inplace_merge(outcome.hits.begin(), outcome.hits.begin() + ranked, outcome.hits.end(),
                           higher);
    }
    return outcome;
}

} // namespace AllReleasesSearch
