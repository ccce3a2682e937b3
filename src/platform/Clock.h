#pragma once

#include <QtGlobal>

#include <functional>

// The one monotonic clock of the program, in microseconds. Everything that measures time
// (animation ticks, press timing, deferred calls) reads it here, so tests can replace it and
// drive time exactly instead of sleeping.
namespace Clock {

qint64 microseconds();
// What the clock reads `elapsed` microseconds after the program first asked it. Its epoch
// lies one second before that first reading, so no reading is ever 0: the animator and the
// SVG renderer take 0 to mean "not started".
qint64 readingAfter(qint64 elapsed);
inline qint64 milliseconds() {
    return microseconds() / 1000;
}

} // namespace Clock

// Replaces the clock for as long as it lives. Advancing it also runs the deferred calls that
// have come due, so a test can step through a debounce or a long press without waiting.
// Use on the user-interface thread only.
class ManualClock {
public:
    explicit ManualClock(qint64 startMicroseconds = 1'000'000'000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    qint64 now() const { return mNow; }
    void advanceMicroseconds(qint64 delta);
    void advanceMilliseconds(qint64 delta) { advanceMicroseconds(delta * 1000); }

private:
    qint64 mNow;
};
