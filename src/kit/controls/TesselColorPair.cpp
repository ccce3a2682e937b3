/*
 * Resolves the pair for the appearance System reports at this moment.
 */
#include "TesselColorPair.h"

#include "System.h"

QColor TesselColorPair::resolved() const {
    return resolved(System::instance().isDarkAppearance());
}
