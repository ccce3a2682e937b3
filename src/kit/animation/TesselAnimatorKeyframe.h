#pragma once

#include "TesselAnimatorObject.h"

// A barrier in an animator's queue: the operations behind it start only when every operation
// ahead of it has finished and the wait has passed.
class TesselAnimatorKeyframe : public TesselAnimatorObject {
public:
    TesselAnimatorKeyframe() = default;
    TesselAnimatorKeyframe(QString name, qint64 waitTime)
        : TesselAnimatorObject(std::move(name)), WaitTime(waitTime) {}

    // Milliseconds the queue pauses here once the keyframe is reached.
    qint64 WaitTime = 0;
};
