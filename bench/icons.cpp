// lorebook-bench icons: what the icon sets cost. The first render of each set includes reading
// the part of its compiled-in document it needs; a later render is the everyday cost of one
// 24 x 24 icon.
#include "Scenario.h"

#include "TesselFontAwesome.h"
#include "TesselMaterialIcons.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace {

double milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

int run(const QStringList& arguments) {
    bool countGiven = true;
    const int repeats = arguments.isEmpty() ? 1000 : arguments.first().toInt(&countGiven);
    QTextStream out(stdout);
    if (!countGiven || repeats <= 0) {
        QTextStream(stderr) << "icons: the repeat count must be a positive number\n";
        return 2;
    }

    const QColor tint(40, 90, 200);
    QElapsedTimer timer;

    timer.start();
    TesselFontAwesome::Render(TesselFontAwesome::IconTypes::solid, QStringLiteral("folder"), tint,
                              24, 24);
    out << "icons: fontawesome first render " << QString::number(milliseconds(timer), 'f', 1)
        << " ms\n";

    timer.start();
    TesselMaterialIcons::Render(TesselMaterialIcons::IconCategories::action,
                                TesselMaterialIcons::IconTypes::materialicons,
                                QStringLiteral("settings"), tint, 24, 24);
    out << "icons: material first render " << QString::number(milliseconds(timer), 'f', 1)
        << " ms\n";

    // Alternate the two sets so neither benefits from an unrealistically warm cache alone.
    qint64 pixels = 0;
    timer.start();
    for (int i = 0; i < repeats; ++i) {
        const QImage picture =
            i % 2 == 0 ? TesselFontAwesome::Render(TesselFontAwesome::IconTypes::solid,
                                                   QStringLiteral("cube"), tint, 24, 24)
                       : TesselMaterialIcons::Render(TesselMaterialIcons::IconCategories::action,
                                                     TesselMaterialIcons::IconTypes::materialicons,
                                                     QStringLiteral("print"), tint, 24, 24);
        pixels += picture.width() * picture.height();
    }
    const double mean = milliseconds(timer) / repeats;
    out << "icons: later 24x24 render " << QString::number(mean, 'f', 3) << " ms\n";
    return pixels == qint64(repeats) * 24 * 24 ? 0 : 1;
}

const BenchScenario reg("icons", "icons [REPEATS]", run);

} // namespace
