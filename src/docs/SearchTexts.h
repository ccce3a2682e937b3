#pragma once

#include "DocumentationObject.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <vector>

// Bytes of page text that may be held at once, shared by the threads that hold them: what
// lets a search over many releases keep its memory bounded whatever their size.
class TextBudget {
public:
    explicit TextBudget(qint64 limit) : mLimit(limit) {}

    // Takes `bytes` when they fit in what is left; false, taking nothing, when they do not.
    bool take(qint64 bytes);
    void giveBack(qint64 bytes);
    qint64 held() const { return mHeld.load(); }
    qint64 limit() const { return mLimit; }

    // Bytes one holder took, given back when it goes: the texts it stands for go with it.
    class Charge {
    public:
        explicit Charge(std::shared_ptr<TextBudget> budget) : mBudget(std::move(budget)) {}
        ~Charge() { mBudget->giveBack(mBytes.load()); }
        Charge(const Charge&) = delete;
        Charge& operator=(const Charge&) = delete;

        // Takes `bytes` from the budget for this holder when they fit; false, taking nothing,
        // when they do not.
        bool take(qint64 bytes) {
            if (!mBudget->take(bytes))
                return false;
            mBytes += bytes;
            return true;
        }
        // Gives back everything taken so far: the texts it stood for have been let go.
        void giveBackAll() { mBudget->giveBack(mBytes.exchange(0)); }

    private:
        std::shared_ptr<TextBudget> mBudget;
        std::atomic<qint64> mBytes{0};
    };

private:
    const qint64 mLimit;
    std::atomic<qint64> mHeld{0};
};

// The words of the pages the search reads (those one level below a root), held by their nodes
// (PageText) once a search first needs them rather than made while a release opens.
namespace SearchTexts {

// Gives each node one level below a root that holds no words yet the words of its page
// (DocumentationObject::SearchText): stored in the release, or made from the page on as many
// threads as the processor has, while the calling thread waits and helps. With a charge, stops
// holding once the next page's words would not fit its budget; the search reads the others
// from the release one at a time. Returns the bytes newly held. Throws ReleaseUnreadableError
// when the release can no longer give a page; what was held by then stays.
// Words gathered ahead of a hold (gatherAhead) are taken first, as far as the charge allows.
qint64 hold(const std::vector<DocumentationObjectPtr>& roots, TextBudget::Charge* charge = nullptr);

// The words of one release's pages, being gathered on a thread of its own.
class Gathering;

// Starts gathering, off the calling thread, the words that hold(roots) would give, so that
// the first search finds them made: a window starts it as the reader types a query. The next
// hold of the same roots, on any thread, stops the gathering, takes what it has made and
// makes the rest as ever, so the gathering never writes to a node itself. The gathering stops
// too when the last holder of the handle lets it go, and a failure (a file changed since it
// was opened) only ends it: the hold then meets it again and reports it. Returns the gathering
// already running for these roots, or none when every page's words are held.
std::shared_ptr<Gathering> gatherAhead(const std::vector<DocumentationObjectPtr>& roots);

// Waits until the gathering has made the words of every page, or has ended early: for a
// caller that must know, such as a test.
void waitFor(Gathering& gathering);

// Lets go of the words that hold(roots) gave the nodes, once the reader has left the search
// for a page: the next query gathers them again as it is typed. A gathering of these roots
// is stopped and what it made dropped, so none of it reaches a node later. With a charge (the
// one the words were held on), its bytes go back to the budget. Returns the bytes let go.
// Only while no search reads these nodes: on the thread that searches them.
qint64 letGo(const std::vector<DocumentationObjectPtr>& roots,
             TextBudget::Charge* charge = nullptr);

} // namespace SearchTexts
