// The renderer's readiness protocol. It lives in process-wide state, so this executable starts
// from a renderer nobody has asked for yet and walks through the protocol in order.
#include "TestMain.h"

#include "Clock.h"
#include "TesselSVG.h"

#include <QStringList>

namespace {

const QString square = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10'/>"
    "</svg>");

} // namespace

class TestSvgReadiness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRequestRunsItsCallbackBeforeReturning() {
        ManualClock clock(5'000'000);
        QVERIFY(!TesselSVG::IsInitialized());
        QCOMPARE(TesselSVG::initTime(), 0);

        QStringList calls;
        TesselSVG::Initialize([&] { calls << QStringLiteral("first"); });
        QCOMPARE(calls, QStringList{QStringLiteral("first")});
        QVERIFY(TesselSVG::IsInitialized());
        QCOMPARE(TesselSVG::initTime(), 5'000'000);

        TesselSVG::Initialize([&] { calls << QStringLiteral("second"); });
        QCOMPARE(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        TesselSVG::Initialize(); // no callback: nothing to call, nothing breaks
        QCOMPARE(TesselSVG::initTime(), 5'000'000);
    }

    void renderingNeedsAReadyRenderer() {
        QVERIFY(!TesselSVG::Render(square, 4, 4).isNull());

        TesselSVG::setIsInitialized(false);
        QVERIFY(TesselSVG::Render(square, 4, 4).isNull());

        // Marked not ready after the first request: later requests wait for readiness, which
        // only construction brings, so their callbacks stay queued and none runs twice.
        int calls = 0;
        TesselSVG::Initialize([&] { ++calls; });
        QCOMPARE(calls, 0);

        TesselSVG::setIsInitialized(true);
        QVERIFY(!TesselSVG::Render(square, 4, 4).isNull());
        TesselSVG::Initialize([&] { ++calls; });
        QCOMPARE(calls, 1);
    }
};

LOREBOOK_TEST_MAIN(TestSvgReadiness)
#include "tst_svg_readiness.moc"
