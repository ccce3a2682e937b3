#include "SearchTexts.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

bool TextBudget::take(qint64 bytes) {
    qint64 held = mHeld.load();
    do {
        if (bytes > mLimit - held)
            return false;
    } while (!mHeld.compare_exchange_weak(held, held + bytes));
    return true;
}

void TextBudget::giveBack(qint64 bytes) {
    mHeld -= bytes;
}

namespace {

// Below this many pages a thread more would cost more than it saves.
constexpr std::size_t pagesPerThread = 64;

// The pages one level below a root whose words are not held yet.
std::vector<DocumentationObject*>
pagesWithoutWords(const std::vector<DocumentationObjectPtr>& roots) {
    std::vector<DocumentationObject*> pages;
    for (const DocumentationObjectPtr& root : roots)
        for (const DocumentationObjectPtr& child : root->Children)
            if (!child->PageText)
                pages.push_back(child.get());
    return pages;
}

// Hands a page's words on: returns false to end the work.
using KeepWords = std::function<bool(std::size_t page, QByteArray words)>;

// Makes the words of `pages`, on the calling thread and up to `helpers` more, and hands each
// to `keep` as it is made, until every page is done, `keep` declines or `stop` asks. Throws
// the first failure, once every thread has ended.
void makeWords(const std::vector<DocumentationObject*>& pages, std::size_t helpers,
               const KeepWords& keep, std::stop_token stop = {}) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> over{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            for (std::size_t at = next++; at < pages.size() && !over && !stop.stop_requested();
                 at = next++)
                if (!keep(at, pages[at]->SearchText()))
                    over = true;
        } catch (...) {
            // Nothing may leave a helper thread: the first failure is the caller's.
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            over = true;
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < std::min(helpers, pages.size() / pagesPerThread); ++i)
            threads.emplace_back(work);
        work();
    } // joins
    if (failure)
        std::rethrow_exception(failure);
}

std::size_t spareProcessors() {
    return std::size_t(std::max(1, QThread::idealThreadCount()) - 1);
}

} // namespace

class SearchTexts::Gathering {
public:
    Gathering(const std::vector<DocumentationObjectPtr>& roots,
              std::vector<DocumentationObject*> pages)
        : mRoots(roots), mPages(std::move(pages)), mWords(mPages.size()) {
        // The spare processors only: the reader's thread stays free for the typing.
        mThread = std::jthread([this](std::stop_token stop) {
            try {
                makeWords(
                    mPages, spareProcessors() > 0 ? spareProcessors() - 1 : 0,
                    [this](std::size_t page, QByteArray words) {
                        mWords[page] = std::move(words);
                        return true;
                    },
                    stop);
            } catch (...) {
                // The hold meets the failure again, and reports it.
            }
        });
    }

    void waitUntilDone() {
        const std::lock_guard lock(mJoining);
        join();
    }

    // Ends the work and drops what it made; nothing is given after that.
    void discard() {
        const std::lock_guard lock(mJoining);
        stop();
        forget();
    }

    // Ends the work, then gives each page the words made for it, while the charge allows.
    // Returns the bytes given; nothing after the first call.
    qint64 giveToNodes(TextBudget::Charge* charge) {
        const std::lock_guard lock(mJoining);
        stop();
        qint64 given = 0;
        for (std::size_t page = 0; page < mPages.size(); ++page) {
            std::optional<QByteArray>& words = mWords[page];
            if (!words || mPages[page]->PageText)
                continue;
            if (charge && !charge->take(words->size()))
                break;
            given += words->size();
            mPages[page]->PageText = std::move(*words);
        }
        forget();
        return given;
    }

private:
    void join() {
        if (mThread.joinable())
            mThread.join();
    }
    void stop() {
        mThread.request_stop();
        join();
    }
    void forget() {
        mWords.clear();
        mPages.clear();
    }

    // Keeps the pages alive while their words are made.
    const std::vector<DocumentationObjectPtr> mRoots;
    std::vector<DocumentationObject*> mPages;
    std::vector<std::optional<QByteArray>> mWords;
    // One thread at a time may wait for the work, and the words are given once.
    std::mutex mJoining;
    // Last: stopped and joined before the rest goes.
    std::jthread mThread;
};

namespace {

// The gatherings running, each under the first root of its tree: a root belongs to one tree,
// and every caller passes a tree's roots in the same order.
struct Gatherings {
    std::mutex mutex;
    std::map<const DocumentationObject*, std::weak_ptr<SearchTexts::Gathering>> byFirstRoot;

    static Gatherings& instance() {
        static Gatherings gatherings;
        return gatherings;
    }
};

// The gathering of `roots`, taken out of the registry, or none.
std::shared_ptr<SearchTexts::Gathering>
takeGathering(const std::vector<DocumentationObjectPtr>& roots) {
    if (roots.empty())
        return nullptr;
    Gatherings& gatherings = Gatherings::instance();
    const std::lock_guard lock(gatherings.mutex);
    const auto found = gatherings.byFirstRoot.find(roots.front().get());
    if (found == gatherings.byFirstRoot.end())
        return nullptr;
    std::shared_ptr<SearchTexts::Gathering> gathering = found->second.lock();
    gatherings.byFirstRoot.erase(found);
    return gathering;
}

} // namespace

std::shared_ptr<SearchTexts::Gathering>
SearchTexts::gatherAhead(const std::vector<DocumentationObjectPtr>& roots) {
    if (roots.empty())
        return nullptr;
    Gatherings& gatherings = Gatherings::instance();
    const std::lock_guard lock(gatherings.mutex);
    std::erase_if(gatherings.byFirstRoot, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<Gathering>& entry = gatherings.byFirstRoot[roots.front().get()];
    if (std::shared_ptr<Gathering> running = entry.lock())
        return running;
    std::vector<DocumentationObject*> pages = pagesWithoutWords(roots);
    if (pages.empty()) {
        gatherings.byFirstRoot.erase(roots.front().get());
        return nullptr;
    }
    auto gathering = std::make_shared<Gathering>(roots, std::move(pages));
    entry = gathering;
    return gathering;
}

void SearchTexts::waitFor(Gathering& gathering) {
    gathering.waitUntilDone();
}

qint64 SearchTexts::hold(const std::vector<DocumentationObjectPtr>& roots,
                         TextBudget::Charge* charge) {
    qint64 given = 0;
    if (const std::shared_ptr<Gathering> ahead = takeGathering(roots))
        given = ahead->giveToNodes(charge);

    const std::vector<DocumentationObject*> pending = pagesWithoutWords(roots);
    if (pending.empty())
        return given;
    std::atomic<qint64> taken{given};
    makeWords(pending, spareProcessors(), [&](std::size_t page, QByteArray text) {
        if (charge && !charge->take(text.size()))
            return false;
        taken += text.size();
        pending[page]->PageText = std::move(text);
        return true;
    });
    return taken.load();
}

qint64 SearchTexts::letGo(const std::vector<DocumentationObjectPtr>& roots,
                          TextBudget::Charge* charge) {
    if (const std::shared_ptr<Gathering> ahead = takeGathering(roots))
        ahead->discard();
    qint64 released = 0;
    for (const DocumentationObjectPtr& root : roots)
        for (const DocumentationObjectPtr& child : root->Children)
            if (child->PageText) {
                released += child->PageText->size();
                child->PageText.reset();
            }
    if (charge)
        charge->giveBackAll();
    return released;
}
