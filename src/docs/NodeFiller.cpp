#include "NodeFiller.h"

#include <algorithm>

namespace {

// A batch goes to the helper at about this many bytes or nodes, whichever comes first.
constexpr size_t batchBytes = 1 << 18;
constexpr size_t batchNodes = 2048;
// Batches waiting for the helper, at most: bounds the memory when it falls behind.
constexpr size_t batchesInFlight = 2;

} // namespace

NodeFiller::NodeFiller() : mCurrent(std::make_unique<Batch>()) {
    mHelper = std::thread([this] { fillBatches(); });
}

NodeFiller::~NodeFiller() {
    mAbandoned.store(true, std::memory_order_relaxed);
    stopHelper();
}

void NodeFiller::add(DocumentationObjectPtr node, const ObjectTexts& texts) {
    // The page itself stays in the release; only a page whose words the node keeps is read.
    const std::string_view content = texts.content;
    const size_t rowBytes = texts.name.size() + content.size() + texts.tableOfContents.size();
    if (mFillHereBytes > 0) {
        // Straight from SQLite's buffer: no copy into a batch the helper has no time for.
        fillObject(*node, texts);
        mFillHereBytes -= std::min(mFillHereBytes, rowBytes + batchBytes / batchNodes);
        return;
    }
    Batch& batch = *mCurrent;
    batch.bytes.append(texts.name).append(content).append(texts.tableOfContents);
    batch.entries.push_back({std::move(node), texts.name.size(), content.size(),
                             texts.tableOfContents.size(), texts.keepsText});
    if (batch.bytes.size() >= batchBytes || batch.entries.size() >= batchNodes)
        handOver();
}

void NodeFiller::finish() {
    if (!mCurrent->entries.empty())
        fill(*mCurrent);
    // The batches still queued are shared out between this thread and the helper.
    while (true) {
        std::unique_ptr<Batch> batch;
        {
            const std::lock_guard lock(mMutex);
            if (mFull.empty() || mFailure)
                break;
            batch = std::move(mFull.back());
            mFull.pop_back();
        }
        fill(*batch);
    }
    stopHelper();
    if (mFailure)
        std::rethrow_exception(mFailure);
}

void NodeFiller::handOver() {
    std::unique_lock lock(mMutex);
    if (mFailure)
        std::rethrow_exception(mFailure);
    if (mFull.size() >= batchesInFlight) {
        // The helper is behind, mostly waiting for fresh memory. Rather than wait for it, this
        // thread fills this batch and the next batch's worth of rows as they are read, then
        // offers the helper work again: both threads share the cost.
        lock.unlock();
        fill(*mCurrent);
        mCurrent->bytes.clear();
        mCurrent->entries.clear();
        mFillHereBytes = batchBytes;
        return;
    }
    mFull.push_back(std::move(mCurrent));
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
        lock.lock();
        mEmpty.push_back(std::move(batch));
    }
}

void NodeFiller::fill(Batch& batch) {
    const char* next = batch.bytes.data();
    for (const Entry& entry : batch.entries) {
        if (mAbandoned.load(std::memory_order_relaxed))
            return;
        ObjectTexts texts;
        texts.name = {next, entry.nameSize};
        next += entry.nameSize;
        texts.content = {next, entry.contentSize};
        next += entry.contentSize;
        texts.tableOfContents = {next, entry.tableOfContentsSize};
        next += entry.tableOfContentsSize;
        texts.keepsText = entry.keepsText;
        fillObject(*entry.node, texts);
    }
}
