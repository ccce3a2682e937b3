#pragma once

#include "TesselAnimatorWrapper.h"

// Animates one container control. Containers often carry no useful object name, so its
// operations are keyed by a random number drawn for the wrapper instead.
class TesselAnimatorContainer : public TesselAnimatorWrapper<TesselAnimatorContainer> {
public:
    explicit TesselAnimatorContainer(QWidget* target);

    // A whole number from 0 to 9999999, drawn when the wrapper is made.
    const double ID;

    // The part of operation names that tells this container's operations apart.
    QString operationKey() const;
};
