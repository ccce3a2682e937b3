#include "SearchTexts.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <mutex>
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

// Below this many pages the words are made on the calling thread alone: starting threads
// would cost more than it saves.
constexpr std::size_t pagesPerThread = 64;

} // namespace

qint64 SearchTexts::hold(const std::vector<DocumentationObjectPtr>& roots,
                         TextBudget::Charge* charge) {
    std::vector<DocumentationObject*> pending;
    for (const DocumentationObjectPtr& root : roots)
        for (const DocumentationObjectPtr& child : root->Children)
            if (!child->PageText)
                pending.push_back(child.get());
    if (pending.empty())
        return 0;

    std::atomic<std::size_t> next{0};
    std::atomic<bool> over{false};
    std::atomic<qint64> taken{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            for (std::size_t at = next++; at < pending.size() && !over; at = next++) {
                QByteArray text = pending[at]->SearchText();
                if (charge) {
                    if (!charge->budget().take(text.size())) {
                        over = true;
                        return;
                    }
                    charge->add(text.size());
                }
                taken += text.size();
                pending[at]->PageText = std::move(text);
            }
        } catch (...) {
            // Nothing may leave a helper thread: the first failure is the caller's.
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            over = true;
        }
    };
    const std::size_t helpers = std::min<std::size_t>(pending.size() / pagesPerThread,
                                                      std::max(1, QThread::idealThreadCount()) - 1);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
        work();
    } // joins
    if (failure)
        std::rethrow_exception(failure);
    return taken.load();
}
