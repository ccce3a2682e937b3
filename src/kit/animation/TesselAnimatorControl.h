#pragma once

#include "TesselAnimatorWrapper.h"

// Animates one control: its operations are keyed by the control's object name.
class TesselAnimatorControl : public TesselAnimatorWrapper<TesselAnimatorControl> {
public:
    explicit TesselAnimatorControl(QWidget* target);

    // Finishes the current group at once, so the animation moves on to its next keyframe.
    void NextKeyframe();

    // The part of operation names that tells this control's operations apart.
    QString operationKey() const;
};
