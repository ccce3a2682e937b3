/*
 * Keeps a list of named, delayed calls in one Scheduler that lives on the application's thread and
 * arms a single-shot QTimer for the earliest due time. The public functions build a PendingCall
 * and stamp its due time from the Clock. Adding and removing are handed to that thread, and run at
 * once when already there. runDue takes out every call whose time has come and runs them by due
 * time, then by order of scheduling. It skips those whose target is gone and re-arms the timer.
 * Each add first drops an earlier call with the same target and name.
 */
#include "DeferredCalls.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

struct PendingCall {
    QPointer<QObject> target;
    // Kept apart from the QPointer because a null QPointer alone cannot tell an anonymous call
    // from one whose target was destroyed.
    bool hasTarget = false;
    const QObject* targetKey = nullptr; // identity only; never dereferenced
    QByteArray name;
    qint64 dueMicroseconds = 0;
    quint64 sequence = 0;
    std::function<void()> call;
};

// Lives on the user-interface thread and owns the one timer that wakes for the earliest call.
class Scheduler : public QObject {
public:
    static Scheduler& instance() {
        static Scheduler* scheduler = [] {
            auto* created = new Scheduler;
            if (QCoreApplication* app = QCoreApplication::instance()) {
                // Moving to the application's thread makes the timer and queued invocations fire
                // there even when the first use came from another thread; without an application
                // the scheduler stays on the thread that made it.
                created->moveToThread(app->thread());
                created->mTimer.moveToThread(app->thread());
            }
            return created;
        }();
        return *scheduler;
    }

    void add(PendingCall pending) {
        removeMatching(pending.targetKey, pending.name);
        // The running sequence number breaks ties between calls due at the same microsecond, so
        // they run in the order they were scheduled.
        pending.sequence = ++mSequence;
        mCalls.push_back(std::move(pending));
        rearm();
    }

    void remove(const QObject* target, const QByteArray& name) {
        removeMatching(target, name);
        rearm();
    }

    bool contains(const QObject* target, const QByteArray& name) const {
        return std::any_of(mCalls.begin(), mCalls.end(), [&](const PendingCall& pending) {
            return pending.targetKey == target && pending.name == name;
        });
    }

    void runDue() {
        const qint64 now = Clock::microseconds();
        std::vector<PendingCall> due;
        // Due calls are moved out and erased before any of them runs, so a call that schedules
        // again adds to mCalls rather than to the batch being run.
        auto firstLater = std::stable_partition(mCalls.begin(), mCalls.end(), [&](auto& pending) {
            return pending.dueMicroseconds <= now;
        });
        std::move(mCalls.begin(), firstLater, std::back_inserter(due));
        mCalls.erase(mCalls.begin(), firstLater);
        std::sort(due.begin(), due.end(), [](const PendingCall& a, const PendingCall& b) {
            return a.dueMicroseconds != b.dueMicroseconds ? a.dueMicroseconds < b.dueMicroseconds
                                                          : a.sequence < b.sequence;
        });
        for (PendingCall& pending : due) {
            // A destroyed target leaves the QPointer null; hasTarget keeps anonymous calls, whose
            // QPointer was always null, from being skipped too.
            if (pending.hasTarget && pending.target.isNull())
                continue;
            pending.call();
        }
        rearm();
    }

private:
    Scheduler() {
        mTimer.setSingleShot(true);
        connect(&mTimer, &QTimer::timeout, this, [this] { runDue(); });
    }

    void removeMatching(const QObject* target, const QByteArray& name) {
        std::erase_if(mCalls, [&](const PendingCall& pending) {
            return pending.targetKey == target && pending.name == name;
        });
    }

    void rearm() {
        std::erase_if(mCalls, [](const PendingCall& pending) {
            return pending.hasTarget && pending.target.isNull();
        });
        if (mCalls.empty()) {
            mTimer.stop();
            return;
        }
        const auto earliest = std::min_element(mCalls.begin(), mCalls.end(), [](auto& a, auto& b) {
            return a.dueMicroseconds < b.dueMicroseconds;
        });
        const qint64 waitMicroseconds = earliest->dueMicroseconds - Clock::microseconds();
        // Rounds the wait up to whole milliseconds so the timer does not fire before the due time,
        // and clamps it to between zero and one day: 1500 µs left gives 2 ms, and an overdue call
        // gives 0.
        mTimer.start(int(std::clamp<qint64>((waitMicroseconds + 999) / 1000, 0, 24 * 3600 * 1000)));
    }

    std::vector<PendingCall> mCalls;
    quint64 mSequence = 0;
    QTimer mTimer;
};

// Runs `work` on the scheduler's thread: at once when already there, else queued.
void onSchedulerThread(std::function<void()> work) {
    Scheduler& scheduler = Scheduler::instance();
    if (QThread::currentThread() == scheduler.thread())
        work();
    else
        QMetaObject::invokeMethod(&scheduler, std::move(work), Qt::QueuedConnection);
}

} // namespace

void DeferredCalls::schedule(QObject* target, const char* name, int delayMilliseconds,
                             std::function<void()> call) {
    PendingCall pending;
    pending.target = target;
    pending.hasTarget = target != nullptr;
    pending.targetKey = target;
    pending.name = QByteArray(name);
    // The due time is taken on the calling thread, so the delay counts from this call rather than
    // from when the scheduler's thread gets to it.
    pending.dueMicroseconds = Clock::microseconds() + qint64(delayMilliseconds) * 1000;
    pending.call = std::move(call);
    onSchedulerThread([pending = std::move(pending)]() mutable {
        Scheduler::instance().add(std::move(pending));
    });
}

void DeferredCalls::cancel(QObject* target, const char* name) {
    onSchedulerThread(
        [target, key = QByteArray(name)] { Scheduler::instance().remove(target, key); });
}

bool DeferredCalls::isPending(const QObject* target, const char* name) {
    // Reads the list directly on the calling thread, so a schedule still queued from another
    // thread is not seen yet.
    return Scheduler::instance().contains(target, QByteArray(name));
}

void DeferredCalls::runDue() {
    Scheduler::instance().runDue();
}
