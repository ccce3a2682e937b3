#pragma once

#include "DocumentationObject.h"
#include "ObjectRow.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A row whose node the helper makes: its cheap fields, and where the node goes.
struct RowNode {
    ObjectKeys keys;
    // Handed back with the node: the group of rows it joins, or a root.
    qint64 group = 0;
    bool isRoot = false;
};

// Makes and fills nodes on a helper thread while the reading thread goes on stepping SQLite:
// getting fresh memory, converting names and parsing tables of contents then add nothing to
// the time the reading takes.
//
// The reader hands over each row's texts, copied into a reused buffer (warm memory, so that
// copy is cheap). A row comes either with its node, which the helper then fills (the reader
// needs the node at once), or as a RowNode: the helper makes the node, fills it and hands it
// to the sink, one row after another in the order they were added. The helper writes only the
// fields it fills, so the reader may meanwhile link given nodes into the tree.
class NodeFiller {
public:
    // Where the helper hands the nodes it made, with their rows. Runs on the helper thread,
    // until drain or finish returns.
    using Sink = std::function<void(DocumentationObjectPtr node, const RowNode& row)>;

    NodeFiller(std::shared_ptr<const PageSource> pages, Sink sink);
    // Abandons what is not yet filled and waits for the helper.
    ~NodeFiller();
    NodeFiller(const NodeFiller&) = delete;
    NodeFiller& operator=(const NodeFiller&) = delete;

    // Queues `node` to receive the texts, which are copied at once.
    void add(DocumentationObjectPtr node, const ObjectTexts& texts);
    // Queues a node to be made of `row` and the texts, which are copied at once.
    void addRow(const RowNode& row, const ObjectTexts& texts);
    // Waits until every queued node is filled and handed to the sink. Throws what the helper
    // failed with.
    void drain();
    // Drains, then ends the helper.
    void finish();

private:
    struct Entry {
        DocumentationObjectPtr node;
        RowNode row;
        size_t nameSize;
        size_t tableOfContentsSize;
    };
    struct Batch {
        std::string bytes;
        std::vector<Entry> entries;
        // The length of the pages of its rows, which the reader stepped past.
        qint64 pageBytesRead = 0;
    };

    void queue(DocumentationObjectPtr node, const RowNode& row, const ObjectTexts& texts);
    void handOver();
    void fillBatches();
    void fill(Batch& batch);
    void stopHelper();

    const std::shared_ptr<const PageSource> mPages;
    const Sink mSink;
    std::unique_ptr<Batch> mCurrent;
    // Standard primitives rather than Qt's: thread checkers see through them.
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::unique_ptr<Batch>> mFull;
    std::vector<std::unique_ptr<Batch>> mEmpty;
    // Batches handed over and not yet done with, the one the helper works on included.
    size_t mPending = 0;
    bool mNoMoreBatches = false;
    std::atomic<bool> mAbandoned{false};
    std::exception_ptr mFailure;
    std::thread mHelper;
};
