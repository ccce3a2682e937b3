#pragma once

#include "Clock.h"
#include "TesselAnimator.h"

#include <QtDebug>

#include <functional>

namespace AnimationTesting {

// The one animation runner of the tests: moves the manual clock on one tick at a time and
// ticks every animation of the program that is playing (panel switches, the search field,
// buttons), until `done` holds, or without `done` until none is playing. False when they do not
// get there within `maxTicks`. Nothing else runs meanwhile: no events, no page loads.
[[nodiscard]] inline bool runAnimations(ManualClock& clock, const std::function<bool()>& done = {},
                                        int maxTicks = 500) {
    for (int tick = 0; tick < maxTicks; ++tick) {
        if (done ? done() : !TesselAnimator::anyPlaying())
            return true;
        clock.advanceMilliseconds(TesselAnimator::tickMilliseconds);
        TesselAnimator::tickPlaying();
    }
    qWarning("the animations did not get there in %d ticks", maxTicks);
    return false;
}

} // namespace AnimationTesting
