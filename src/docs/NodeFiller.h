#pragma once

#include "DocumentationObject.h"
#include "ObjectRow.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Fills the costly fields of nodes (Name, TableOfContents, the words of a page) on a helper
// thread while the reading thread goes on stepping SQLite: done beside the reading, getting
// fresh memory and taking pages apart no longer add to it.
//
// The reader hands over each row's texts, copied into a reused buffer (warm memory, so that
// copy is cheap); the helper makes the nodes' own copies. The helper writes only those three
// fields, so the reader may meanwhile link the same nodes into the tree. Large pages cost the
// helper more than SQLite costs the reader: when the helper falls behind, the reader fills a
// share of the nodes itself instead of waiting, and at the end it takes its share of the
// batches still queued.
class NodeFiller {
public:
    NodeFiller();
    // Abandons what is not yet filled and waits for the helper.
    ~NodeFiller();
    NodeFiller(const NodeFiller&) = delete;
    NodeFiller& operator=(const NodeFiller&) = delete;

    // Queues `node` to receive the texts, which are copied at once.
    void add(DocumentationObjectPtr node, const ObjectTexts& texts);
    // Waits until every queued node is filled. Throws what the helper failed with.
    void finish();

private:
    struct Entry {
        DocumentationObjectPtr node;
        size_t nameSize;
        size_t contentSize;
        size_t tableOfContentsSize;
        bool keepsText;
    };
    struct Batch {
        std::string bytes;
        std::vector<Entry> entries;
    };

    void handOver();
    void fillBatches();
    void fill(Batch& batch);
    void stopHelper();

    std::unique_ptr<Batch> mCurrent;
    // Bytes of rows this thread still fills itself, because the helper was behind.
    size_t mFillHereBytes = 0;
    // Standard primitives rather than Qt's: thread checkers see through them.
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::unique_ptr<Batch>> mFull;
    std::vector<std::unique_ptr<Batch>> mEmpty;
    bool mNoMoreBatches = false;
    std::atomic<bool> mAbandoned{false};
    std::exception_ptr mFailure;
    std::thread mHelper;
};
