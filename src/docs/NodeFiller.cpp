#include "NodeFiller.h"

namespace {

// A batch goes to the helper at about this many bytes or nodes, whichever comes first.
constexpr size_t batchBytes = 1 << 18;
constexpr size_t batchNodes = 512;
// ... or once the reader has stepped past this many bytes of pages since the last batch: rows
// of large pages take the reader long each, and the helper should not wait for 512 of them (a
// release of 500 such pages would otherwise be filled only after the whole reading).
constexpr qint64 batchPageBytes = 1 << 20;
// Batches waiting for the helper, at most: bounds the memory when it falls behind, when the
// reader waits for it.
constexpr size_t batchesInFlight = 4;

} // namespace

NodeFiller::NodeFiller(std::shared_ptr<const PageSource> pages, Sink sink)
    : mPages(std::move(pages)), mSink(std::move(sink)), mCurrent(std::make_unique<Batch>()) {
    mHelper = std::thread([this] { fillBatches(); });
}

NodeFiller::~NodeFiller() {
    mAbandoned.store(true, std::memory_order_relaxed);
    stopHelper();
}

void NodeFiller::add(DocumentationObjectPtr node, const ObjectTexts& texts) {
    queue(std::move(node), RowNode{}, texts);
}

void NodeFiller::addRow(const RowNode& row, const ObjectTexts& texts) {
    queue(nullptr, row, texts);
}

void NodeFiller::queue(DocumentationObjectPtr node, const RowNode& row, const ObjectTexts& texts) {
    Batch& batch = *mCurrent;
    batch.bytes.append(texts.name).append(texts.tableOfContents);
    batch.entries.push_back(
        {std::move(node), row, texts.name.size(), texts.tableOfContents.size()});
    batch.pageBytesRead += texts.contentBytes;
    if (batch.bytes.size() >= batchBytes || batch.entries.size() >= batchNodes ||
        batch.pageBytesRead >= batchPageBytes)
        handOver();
}

void NodeFiller::drain() {
    if (!mCurrent->entries.empty())
        handOver();
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mPending == 0 || mFailure; });
    if (mFailure)
        std::rethrow_exception(mFailure);
}

void NodeFiller::finish() {
    drain();
    stopHelper();
}

void NodeFiller::handOver() {
    std::unique_lock lock(mMutex);
    // The rows go to the sink in their order, so only the helper fills them: when it is
    // behind, this thread waits for it rather than taking a batch out of turn.
    mChanged.wait(lock, [this] { return mFull.size() < batchesInFlight || mFailure; });
    if (mFailure)
        std::rethrow_exception(mFailure);
    mFull.push_back(std::move(mCurrent));
    ++mPending;
    if (!mEmpty.empty()) {
        mCurrent = std::move(mEmpty.back());
        mEmpty.pop_back();
    } else {
        mCurrent = std::make_unique<Batch>();
    }
    mChanged.notify_all();
}

void NodeFiller::stopHelper() {
    {
        const std::lock_guard lock(mMutex);
        mNoMoreBatches = true;
    }
    mChanged.notify_all();
    if (mHelper.joinable())
        mHelper.join();
}

void NodeFiller::fillBatches() {
    std::unique_lock lock(mMutex);
    while (true) {
        mChanged.wait(lock, [this] { return !mFull.empty() || mNoMoreBatches; });
        if (mFull.empty())
            return;
        std::unique_ptr<Batch> batch = std::move(mFull.front());
        mFull.pop_front();
        lock.unlock();
        mChanged.notify_all();
        try {
            fill(*batch);
        } catch (...) {
            lock.lock();
            mFailure = std::current_exception();
            lock.unlock();
            mChanged.notify_all();
            return;
        }
        batch->bytes.clear();
        batch->entries.clear();
        batch->pageBytesRead = 0;
        lock.lock();
        mEmpty.push_back(std::move(batch));
        --mPending;
        mChanged.notify_all();
    }
}

void NodeFiller::fill(Batch& batch) {
    const char* next = batch.bytes.data();
    for (Entry& entry : batch.entries) {
        if (mAbandoned.load(std::memory_order_relaxed))
            return;
        ObjectTexts texts;
        texts.name = {next, entry.nameSize};
        next += entry.nameSize;
        texts.tableOfContents = {next, entry.tableOfContentsSize};
        next += entry.tableOfContentsSize;
        if (entry.node) {
            fillObject(*entry.node, texts);
            continue;
        }
        DocumentationObjectPtr node = newObject(entry.row.keys, mPages);
        fillObject(*node, texts);
        mSink(std::move(node), entry.row);
    }
}
