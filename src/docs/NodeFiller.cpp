#include "NodeFiller.h"

namespace {

// A batch goes to the helper at about this many bytes or nodes, whichever comes first.
constexpr size_t batchBytes = 1 << 20;
constexpr size_t batchNodes = 2048;
// Batches waiting for the helper, at most: bounds the memory when it falls behind.
constexpr size_t batchesInFlight = 4;

} // namespace

NodeFiller::NodeFiller() : mCurrent(std::make_unique<Batch>()) {
    mHelper = std::thread([this] { fillBatches(); });
}

NodeFiller::~NodeFiller() {
    mAbandoned.store(true, std::memory_order_relaxed);
    stopHelper();
}

void NodeFiller::add(DocumentationObjectPtr node, const ObjectTexts& texts) {
    Batch& batch = *mCurrent;
    batch.bytes.append(texts.name).append(texts.content).append(texts.tableOfContents);
    batch.entries.push_back(
        {std::move(node), texts.name.size(), texts.content.size(), texts.tableOfContents.size()});
    if (batch.bytes.size() >= batchBytes || batch.entries.size() >= batchNodes)
        handOver();
}

void NodeFiller::finish() {
    if (!mCurrent->entries.empty())
        handOver();
    stopHelper();
    if (mFailure)
        std::rethrow_exception(mFailure);
}

void NodeFiller::handOver() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mFull.size() < batchesInFlight || mFailure; });
    if (mFailure)
        std::rethrow_exception(mFailure);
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
        fillObject(*entry.node, texts);
    }
}
