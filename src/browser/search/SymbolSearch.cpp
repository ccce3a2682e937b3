/*
 * Runs symbol queries on a worker thread. setQuery and setReleases post a job tagged with a fresh
 * generation into a single pending slot; the worker opens the job's files, matches, and queues the
 * hits back to the object's thread. The atomic generation is the cancel signal: each bump makes
 * best() give up on stale work, and stale answers are dropped before answered is emitted. matchNow
 * matches synchronously on the caller's thread.
 */
#include "SymbolSearch.h"

#include "LocalReleases.h"
#include "SymbolShelf.h"

SymbolSearch::SymbolSearch(SymbolShelf& shelf, QObject* parent)
    : QObject(parent), mShelf(shelf), mWorker([this] { work(); }) {}

SymbolSearch::~SymbolSearch() {
    {
        const std::lock_guard lock(mMutex);
        mQuit = true;
    }
    ++mGeneration; // a match under way gives up
    mWake.notify_one();
    mWorker.join();
}

void SymbolSearch::setReleases(const QStringList& files) {
    mFiles = files;
    // The job has no query, so the worker only opens the files. The bump also makes any query
    // under way stale.
    post({++mGeneration, {}, files});
}

QStringList SymbolSearch::releases() const {
    return mFiles;
}

void SymbolSearch::setQuery(const QString& query) {
    const quint64 generation = ++mGeneration;
    // The bump comes before the blank check, so a blank query still cancels the search under way
    // and voids any queued answer.
    if (query.trimmed().isEmpty())
        return;
    post({generation, query, mFiles});
}

void SymbolSearch::post(Job job) {
    {
        const std::lock_guard lock(mMutex);
        // Only the newest job is worth doing: one still waiting is replaced.
        mPending = std::move(job);
    }
    mWake.notify_one();
}

SymbolSearch::Held SymbolSearch::open(const QStringList& files) {
    Held symbols;
    symbols.reserve(std::size_t(files.size()));
    for (const QString& file : files)
        symbols.push_back(mShelf.open(file));
    const std::lock_guard lock(mMutex);
    // mHeld keeps the newest releases' symbols alive between queries; the returned copy keeps this
    // job's symbols alive even if another open replaces mHeld.
    mHeld = symbols;
    return symbols;
}

std::vector<SymbolHit> SymbolSearch::hitsOf(const std::vector<SymbolMatcher::Match>& matches,
                                            const Held& symbols, const QStringList& files) const {
    std::vector<SymbolHit> hits;
    hits.reserve(matches.size());
    for (const SymbolMatcher::Match& match : matches) {
        // match.release indexes both symbols and files, which share one order. Index 0 is the
        // window's own release, so otherRelease is set for any index above 0.
        const ReleaseSymbols& release = *symbols[match.release];
        const QString& file = files[qsizetype(match.release)];
        hits.push_back({file, LocalReleases::releaseName(file), match.release > 0,
                        release.name(match.symbol), release.kind(match.symbol),
                        release.pageName(match.symbol), release.node(match.symbol),
                        release.anchor(match.symbol), match.tier});
    }
    return hits;
}

std::vector<SymbolHit> SymbolSearch::matchNow(const QString& query, SymbolMatcher::Tier worst,
                                              std::size_t limit) {
    const SymbolMatcher matcher(query);
    if (matcher.isEmpty())
        return {};
    const Held symbols = open(mFiles);
    std::vector<const ReleaseSymbols*> releases;
    for (const auto& release : symbols)
        releases.push_back(release.get());
    return hitsOf(matcher.best(releases, {limit, worst, 0, {}}), symbols, mFiles);
}

void SymbolSearch::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mQuit || mPending; });
            if (mQuit)
                return;
            job = std::move(*mPending);
            mPending.reset();
        }
        // Read even for a query given up meanwhile: the next one needs the same symbols.
        const Held symbols = open(job.files);
        if (job.query.isEmpty() || mGeneration != job.generation)
            continue;
        std::vector<const ReleaseSymbols*> releases;
        for (const auto& release : symbols)
            releases.push_back(release.get());
        const SymbolMatcher matcher(job.query);
        const quint64 generation = job.generation;
        const std::vector<SymbolMatcher::Match> matches =
            matcher.best(releases, {Limit, SymbolMatcher::Tier::Fuzzy, 0,
                                    [this, generation] { return mGeneration != generation; }});
        // A stopped best() answers nothing, so checking the generation again tells a cancelled
        // empty result from a real one.
        if (mGeneration != generation)
            continue;
        std::vector<SymbolHit> hits = hitsOf(matches, symbols, job.files);
        // Delivered on the session's thread, and only while the query is still the newest:
        // a queued answer that was overtaken is dropped there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, query = job.query, hits = std::move(hits)] {
                if (mGeneration == generation)
                    Q_EMIT answered(query, hits);
            },
            Qt::QueuedConnection);
    }
}
