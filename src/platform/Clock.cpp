/*
 * Picks the program's time source: a live ManualClock when one is registered, otherwise a
 * QElapsedTimer started on the first reading and offset by a one-second epoch. Advancing a
 * ManualClock also runs the deferred calls that have come due.
 */
#include "Clock.h"

#include "DeferredCalls.h"

#include <QElapsedTimer>

#include <atomic>

namespace {

std::atomic<const ManualClock*> manualClock{nullptr};

qint64 systemMicroseconds() {
    // A function-local static, so the first call fixes the zero point and C++ initialises it once,
    // even across threads.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return Clock::readingAfter(started.nsecsElapsed() / 1000);
}

constexpr qint64 epochMicroseconds = 1'000'000;

} // namespace

qint64 Clock::readingAfter(qint64 elapsed) {
    return epochMicroseconds + elapsed;
}

qint64 Clock::microseconds() {
    if (const ManualClock* manual = manualClock.load(std::memory_order_acquire))
        return manual->now();
    return systemMicroseconds();
}

ManualClock::ManualClock(qint64 startMicroseconds) : mNow(startMicroseconds) {
    manualClock.store(this, std::memory_order_release);
}

ManualClock::~ManualClock() {
    manualClock.store(nullptr, std::memory_order_release);
}

void ManualClock::advanceMicroseconds(qint64 delta) {
    mNow += delta;
    DeferredCalls::runDue();
}
