#include "TesselAnimatorOperation.h"

#include "Errors.h"

TesselAnimatorOperation::TesselAnimatorOperation(QString name, double startValue, double endValue,
                                                 qint64 length, TesselAnimator::Easings easing)
    : TesselAnimatorObject(std::move(name)), mStartValue(startValue), mEndValue(endValue),
      mLength(length), mEasing(easing) {
    // Checked here, where the caller can see it, rather than failing on every tick later.
    if (int(easing) < 0 || int(easing) > int(TesselAnimator::Easings::BounceInOut))
        throw InvalidArgumentError(QStringLiteral("Unknown easing %1 for the operation \"%2\"")
                                       .arg(int(easing))
                                       .arg(Name));
}
