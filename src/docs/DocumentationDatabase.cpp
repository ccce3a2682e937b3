/*
 * Loads a release's node tree on its own thread and hands the result back through deferred calls.
 * run reads the tree while polling the stop flag, keeps the roots in mItems, then schedules
 * raiseLoaded or raiseLoadFailed. Both check the flag again when they run, so a stop() made after
 * the read but before the hand-over still keeps either signal from being raised. The destructor
 * stops the load first and then waits for it.
 */
#include "DocumentationDatabase.h"

#include <SQLiteCpp/Statement.h>

#include "DeferredCalls.h"
#include "ObjectQueries.h"
#include "ReleaseFile.h"
#include "ReleasePages.h"
#include "ReleaseTreeReader.h"

DocumentationDatabase::DocumentationDatabase(QString path, QObject* parent)
    : QThread(parent), mPath(std::move(path)) {}

// Stopping first lets wait return as soon as the reader sees the flag, instead of after a whole
// read.
DocumentationDatabase::~DocumentationDatabase() {
    stop();
    wait();
}

QString DocumentationDatabase::Path() const {
    return mPath;
}

const std::vector<DocumentationObjectPtr>& DocumentationDatabase::Items() const {
    return mItems;
}

// The relaxed atomic flag is what run, the reader's callback and both raise methods check.
void DocumentationDatabase::stop() {
    mStopRequested.store(true, std::memory_order_relaxed);
    requestInterruption();
}

bool DocumentationDatabase::stopRequested() const {
    return mStopRequested.load(std::memory_order_relaxed);
}

SQLite::Statement DocumentationDatabase::GetChildren(SQLite::Database& db, qint64 id) {
    return ObjectQueries::childrenOf(db, id);
}

void DocumentationDatabase::run() {
    if (mPath.isEmpty() || stopRequested())
        return;
    QString failure;
    try {
        // The release stays open for the pages, as long as a node of the tree lives.
        std::optional<ReleaseTree> tree =
            readReleaseTree(ReleasePages::open(mPath), [this] { return stopRequested(); });
        // An empty tree returns before any hand-over is scheduled, so neither signal is raised.
        if (!tree)
            return;
        mItems = std::move(tree->roots);
    } catch (const std::exception&) {
        failure = describeLoadFailure();
    }
    // A stop made while the tree was being read drops the result, even when it is a failure.
    if (stopRequested())
        return;
    // The hand-over names this loader, so it is dropped if the loader is gone by then.
    if (failure.isEmpty())
        DeferredCalls::schedule(this, "raiseLoaded", 1, [this] { raiseLoaded(); });
    else
        DeferredCalls::schedule(this, "raiseLoadFailed", 1,
                                [this, failure] { raiseLoadFailed(failure); });
}

void DocumentationDatabase::raiseLoaded() {
    if (!stopRequested())
        Q_EMIT Loaded(this);
}

void DocumentationDatabase::raiseLoadFailed(const QString& message) {
    if (!stopRequested())
        Q_EMIT LoadFailed(this, message);
}
