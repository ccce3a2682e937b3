// What the SVG renderer draws, and when it draws nothing.
#include "TestMain.h"

#include "Errors.h"
#include "TesselSVG.h"

namespace {

// A document whose drawing is 640 x 512 units: a filled frame, so every corner is painted
// exactly when the drawing covers the whole picture.
const QString wide = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 640 512'>"
                                    "<rect width='640' height='512' fill='#000'/></svg>");

// Half of the view box painted: the left half, in red.
const QString leftHalf = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>"
    "<rect width='12' height='24' fill='#ff0000'/><path d='M0 0' fill='none'/></svg>");

} // namespace

class TestSvg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void renderWithoutInitializeMakesTheRendererReady() {
        QVERIFY(!TesselSVG::IsInitialized());
        const QImage picture = TesselSVG::Render(wide, 8, 8);
        QVERIFY(!picture.isNull());
        QVERIFY(TesselSVG::IsInitialized());
        QCOMPARE(TesselSVG::initTime(), 0); // nobody asked through Initialize
    }

    void nothingToDraw_data() {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("empty document") << QString() << 16 << 16;
        QTest::newRow("zero width") << wide << 0 << 16;
        QTest::newRow("zero height") << wide << 16 << 0;
        QTest::newRow("negative width") << wide << -3 << 16;
        QTest::newRow("negative height") << wide << 16 << -1;
    }
    void nothingToDraw() {
        QFETCH(QString, svg);
        QFETCH(int, width);
        QFETCH(int, height);
        QVERIFY(TesselSVG::Render(svg, width, height).isNull());
    }

    void theDrawingIsStretchedToFillThePicture() {
        const QImage picture = TesselSVG::Render(wide, 16, 16);
        QCOMPARE(picture.size(), QSize(16, 16));
        for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
            QCOMPARE(qAlpha(picture.pixel(corner)), 255);
    }

    void unpaintedAreasStayTransparent() {
        const QImage picture = TesselSVG::Render(leftHalf, 48, 20);
        QCOMPARE(picture.size(), QSize(48, 20));
        QCOMPARE(picture.pixel(5, 10), qRgba(255, 0, 0, 255));
        QCOMPARE(qAlpha(picture.pixel(40, 10)), 0);
        QCOMPARE(qAlpha(picture.pixel(47, 0)), 0);
    }

    void undecodableDocumentRaises() {
        QVERIFY_THROWS_EXCEPTION(RuntimeError, TesselSVG::Render(QStringLiteral("<svg"), 16, 16));
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 TesselSVG::Render(QStringLiteral("not an image"), 16, 16));
    }
};

LOREBOOK_TEST_MAIN(TestSvg)
#include "tst_svg.moc"
