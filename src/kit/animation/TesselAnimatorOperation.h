#pragma once

#include "TesselAnimator.h"
#include "TesselAnimatorObject.h"

// One value moving from a start to an end value over a number of milliseconds, shaped by an
// easing. The animator reports the values; what they mean is up to the client.
class TesselAnimatorOperation : public TesselAnimatorObject {
public:
    // Raises InvalidArgumentError for an easing the animator does not know.
    TesselAnimatorOperation(QString name, double startValue, double endValue, qint64 length,
                            TesselAnimator::Easings easing);

    double ValueStart() const { return mStartValue; }
    double ValueEnd() const { return mEndValue; }
    // Milliseconds.
    qint64 Length() const { return mLength; }
    TesselAnimator::Easings Easing() const { return mEasing; }
    // Platform-clock microseconds of the first tick that ran the operation; 0 until then.
    double StartTime() const { return mStartTime; }

    void setLength(qint64 length) { mLength = length; }
    void setStartTime(double startTime) { mStartTime = startTime; }
    void setValueStart(double startValue) { mStartValue = startValue; }

    // When set, the next tick that reaches the operation finishes it at its end value.
    bool Cancel = false;

private:
    friend class TesselAnimator;

    double mStartValue = 0;
    double mEndValue = 0;
    qint64 mLength = 250;
    TesselAnimator::Easings mEasing = TesselAnimator::Easings::Linear;
    double mStartTime = 0;
    bool hasStarted = false;
};
