/*
 * Forwards keyframe skipping to the wrapper's animator and keys operations by the widget's object
 * name, which is empty once the widget is gone.
 */
#include "TesselAnimatorControl.h"

TesselAnimatorControl::TesselAnimatorControl(QWidget* target)
    : TesselAnimatorWrapper<TesselAnimatorControl>(target) {}

void TesselAnimatorControl::NextKeyframe() {
    animator()->NextKeyframe();
}

QString TesselAnimatorControl::operationKey() const {
    return Target() ? Target()->objectName() : QString();
}
