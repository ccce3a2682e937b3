/*
 * Gives each container wrapper a random whole-number ID and uses its integer text, such as
 * 4821337, as the operation key.
 */
#include "TesselAnimatorContainer.h"

#include <QRandomGenerator>

TesselAnimatorContainer::TesselAnimatorContainer(QWidget* target)
    : TesselAnimatorWrapper<TesselAnimatorContainer>(target),
      ID(double(QRandomGenerator::global()->bounded(10'000'000))) {}

QString TesselAnimatorContainer::operationKey() const {
    return QString::number(qint64(ID));
}
