/*
 * Exercises the gesture recognition of TesselControlCanvas by sending synthetic left-button events
 * while a ManualClock sets the time. How long a hold lasts picks press or long press, movement
 * past ten points makes a drag, and a second down soon after the first makes a double press.
 * RecordingCanvas logs every callback as a text line so that whole sequences can be compared, and
 * its two flags choose what PointerDown and PointerUp return. The remaining tests cover resize
 * reporting and the static image helpers ColorizeImage, DrawGradient and BitmapForCaching.
 */
#include "Clock.h"
#include "DeferredCalls.h"
#include "TesselControlCanvas.h"
#include "TestMain.h"

#include <QPainter>

namespace {

// Formats one log line such as "down 20,20"; QString::arg prints whole-valued doubles without
// decimals, so origin appears as 20,20 while fractional positions keep their fraction.
QString describe(const char* event, QPointF position) {
    return QStringLiteral("%1 %2,%3").arg(QLatin1String(event)).arg(position.x()).arg(position.y());
}

// Records every gesture the canvas reports, in order.
class RecordingCanvas : public TesselControlCanvas {
public:
    QStringList events;
    // Returned from PointerDown: true abandons the gesture, so no drag, long press or release
    // follows and the stored records stay as they were.
    bool abandonPresses = false;
    // Returned from PointerUp: true marks the release as handled, so no press follows and no
    // release time is recorded.
    bool swallowReleases = false;

    using TesselControlCanvas::internal_ResizeDelegate;
    using TesselControlCanvas::pointerData;
    using TesselControlCanvas::pointerLastData;

protected:
    void Opening() override { events << QStringLiteral("opening"); }
    void Paint(QPainter& g) override {
        g.fillRect(rect(), Qt::blue);
        events << QStringLiteral("paint");
    }
    void PointerDoublePress(QPointF p) override { events << describe("double", p); }
    bool PointerDown(QPointF p) override {
        events << describe("down", p);
        return abandonPresses;
    }
    bool PointerDrag(QPointF p) override {
        events << describe("drag", p);
        return true;
    }
    void PointerLongPress(QPointF p) override { events << describe("long", p); }
    void PointerPress(QPointF p) override { events << describe("press", p); }
    bool PointerUp(QPointF p) override {
        events << describe("up", p);
        return swallowReleases;
    }
    void Resized() override { events << QStringLiteral("resized"); }
};

// A movement of the held left button; built by hand because QTest only moves by whole points.
void dragTo(QWidget* widget, QPointF position) {
    // Move events carry NoButton as the changed button and LeftButton as the held buttons; a
    // QPointF keeps fractional offsets such as 10.01.
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

const QPoint origin(20, 20);

} // namespace

class TesselControlCanvasTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdingDecidesPressOrLongPress_data() {
        QTest::addColumn<int>("holdMilliseconds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("999 ms is a press")
            << 999
            << QStringList{QStringLiteral("down 20,20"), QStringLiteral("up 20,20"),
                           QStringLiteral("press 20,20")};
        // The long press is logged before the release, so advancing the clock to 1000 ms is what
        // fires it, and the later release then gives no press.
        QTest::newRow("1000 ms is a long press while held, and no press")
            << 1000
            << QStringList{QStringLiteral("down 20,20"), QStringLiteral("long 20,20"),
                           QStringLiteral("up 20,20")};
    }

    void holdingDecidesPressOrLongPress() {
        QFETCH(int, holdMilliseconds);
        QFETCH(QStringList, expected);
        ManualClock clock;
        RecordingCanvas canvas;
        QTest::mousePress(&canvas, Qt::LeftButton, {}, origin);
        clock.advanceMilliseconds(holdMilliseconds);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, origin);
        QCOMPARE(canvas.events, expected);
        QCOMPARE(canvas.pointerData()->upTime.value(), double(clock.now()));
        QCOMPARE(canvas.pointerData()->upPos.value(), QPointF(origin));
    }

    void movementCancelsLongPressAndBeyondTenPointsDrags_data() {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("isDrag");
        QTest::newRow("1 point") << QPointF(1, 0) << false;
        // Distance is Euclidean: (6, 8) is sqrt(36 + 64) = 10 exactly and still not a drag, so
        // only a distance above 10 makes one.
        QTest::newRow("exactly 10 points") << QPointF(6, 8) << false;
        QTest::newRow("10.01 points") << QPointF(10.01, 0) << true;
    }

    void movementCancelsLongPressAndBeyondTenPointsDrags() {
        QFETCH(QPointF, offset);
        QFETCH(bool, isDrag);
        ManualClock clock;
        RecordingCanvas canvas;
        QTest::mousePress(&canvas, Qt::LeftButton, {}, origin);
        clock.advanceMilliseconds(100);
        const QPointF moved = QPointF(origin) + offset;
        // The long press waits as a deferred call named "longPress"; even the 1-point move below
        // cancels it.
        QVERIFY(DeferredCalls::isPending(&canvas, "longPress"));
        dragTo(&canvas, moved);
        QVERIFY(!DeferredCalls::isPending(&canvas, "longPress"));
        QCOMPARE(canvas.pointerData()->isDrag, isDrag);
        QCOMPARE(canvas.events.contains(describe("drag", moved)), isDrag);

        // A release within the click time still clicks unless the press became a drag.
        clock.advanceMilliseconds(800);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, origin);
        QVERIFY(!canvas.events.join(QLatin1Char(' ')).contains(QLatin1String("long")));
        QCOMPARE(canvas.events.contains(describe("press", origin)), !isDrag);
    }

    void dragStaysADragWhenThePointerComesBack() {
        ManualClock clock;
        RecordingCanvas canvas;
        QTest::mousePress(&canvas, Qt::LeftButton, {}, origin);
        dragTo(&canvas, QPointF(origin) + QPointF(30, 0));
        dragTo(&canvas, QPointF(origin) + QPointF(40, 0));
        // Back within 10 points of the down, this move is not reported as a drag, yet isDrag stays
        // set and the release gives no press.
        dragTo(&canvas, QPointF(origin) + QPointF(2, 0));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, origin);
        QCOMPARE(canvas.events,
                 (QStringList{QStringLiteral("down 20,20"), QStringLiteral("drag 50,20"),
                              QStringLiteral("drag 60,20"), QStringLiteral("up 20,20")}));
        QVERIFY(canvas.pointerData()->isDrag);
    }

    void secondClickSoonAfterTheFirstDownIsADoublePress_data() {
        QTest::addColumn<int>("secondReleaseAt");
        QTest::addColumn<QString>("secondGesture");
        QTest::newRow("499 ms after the first down") << 499 << QStringLiteral("double 20,20");
        QTest::newRow("500 ms after the first down") << 500 << QStringLiteral("press 20,20");
    }

    void secondClickSoonAfterTheFirstDownIsADoublePress() {
        QFETCH(int, secondReleaseAt);
        QFETCH(QString, secondGesture);
        ManualClock clock;
        RecordingCanvas canvas;
        QTest::mousePress(&canvas, Qt::LeftButton, {}, origin);
        clock.advanceMilliseconds(50);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, origin);
        clock.advanceMilliseconds(250);
        // The desktop delivers a second click in quick succession as a double-click event.
        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, origin);
        // 50 + 250 ms have already passed since the first down, so this puts the second release
        // secondReleaseAt ms after it; 499 is inside the window and 500 outside.
        clock.advanceMilliseconds(secondReleaseAt - 300);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, origin);
        QCOMPARE(canvas.events,
                 (QStringList{QStringLiteral("down 20,20"), QStringLiteral("up 20,20"),
                              QStringLiteral("press 20,20"), QStringLiteral("down 20,20"),
                              QStringLiteral("up 20,20"), secondGesture}));
        // A double press records no release.
        QCOMPARE(canvas.pointerData()->upTime.has_value(), secondGesture.startsWith(u"press"));
    }

    void quickClickAfterADragIsADoublePress() {
        ManualClock clock;
        RecordingCanvas canvas;
        QTest::mousePress(&canvas, Qt::LeftButton, {}, origin);
        // 25 points makes the first gesture a drag, so its release at 45,20 gives no press.
        dragTo(&canvas, QPointF(origin) + QPointF(25, 0));
        clock.advanceMilliseconds(100);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(45, 20));
        clock.advanceMilliseconds(100);
        // This click comes 200 ms after the first down, so it is a double press even though the
        // first gesture ended as a drag.
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, origin);
        QCOMPARE(canvas.events.last(), QStringLiteral("double 20,20"));
        QVERIFY(!canvas.events.join(QLatin1Char(' ')).contains(QLatin1String("press")));
    }

    void abandonedPressLeavesBothRecords() {
        ManualClock clock;
        RecordingCanvas canvas;
        // Two clicks 600 ms apart, beyond the double-press window, leave two records:
        // pointerLastData holds the first gesture and pointerData the second.
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(5, 5));
        clock.advanceMilliseconds(600);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(6, 6));
        const double firstDown = canvas.pointerLastData()->downTime;
        const double secondDown = canvas.pointerData()->downTime;

        clock.advanceMilliseconds(100);
        canvas.abandonPresses = true;
        canvas.events.clear();
        // PointerDown now returns true, so this gesture is dropped: the move, the 1500 ms hold and
        // the release add nothing to the log, and neither record is replaced.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, origin);
        dragTo(&canvas, QPointF(80, 80));
        clock.advanceMilliseconds(1500);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, origin);
        QCOMPARE(canvas.events, QStringList{QStringLiteral("down 20,20")});
        QCOMPARE(canvas.pointerLastData()->downTime, firstDown);
        QCOMPARE(canvas.pointerData()->downTime, secondDown);
        QVERIFY(!DeferredCalls::isPending(&canvas, "longPress"));
    }

    void releaseHandledByPointerUpRecordsNothing() {
        ManualClock clock;
        RecordingCanvas canvas;
        canvas.swallowReleases = true;
        // PointerUp returns true here, so the log ends at "up" with no press, and upTime stays
        // empty.
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, origin);
        QCOMPARE(canvas.events,
                 (QStringList{QStringLiteral("down 20,20"), QStringLiteral("up 20,20")}));
        QVERIFY(!canvas.pointerData()->upTime);
    }

    void otherButtonsMakeNoGestures() {
        ManualClock clock;
        RecordingCanvas canvas;
        // A right button reports nothing and creates no record, and no long press fires even after
        // 1000 ms.
        QTest::mouseClick(&canvas, Qt::RightButton, {}, origin);
        clock.advanceMilliseconds(1000);
        QVERIFY(canvas.events.isEmpty());
        QVERIFY(!canvas.pointerData());
    }

    void sizeChangesAreReportedOnce() {
        RecordingCanvas canvas;
        canvas.resize(40, 30);
        canvas.show();
        canvas.grab();
        // The first show logs opening and a paint, and no resized.
        QCOMPARE(canvas.events, (QStringList{QStringLiteral("opening"), QStringLiteral("paint")}));
        canvas.hide();
        canvas.show();
        canvas.resize(50, 30);
        // After the resize the first grab paints before "resized" is logged, and the report comes
        // only once across both grabs, ahead of the second paint.
        canvas.grab();
        canvas.grab();
        QCOMPARE(canvas.events, (QStringList{QStringLiteral("opening"), QStringLiteral("paint"),
                                             QStringLiteral("paint"), QStringLiteral("resized"),
                                             QStringLiteral("paint")}));
        canvas.events.clear();
        // Called directly, the delegate reports only a size that differs from the one last
        // reported: 50 x 30 is already known, 60 x 35 is reported once, and the repeat call adds
        // nothing.
        canvas.internal_ResizeDelegate();
        canvas.resize(60, 35);
        canvas.internal_ResizeDelegate();
        canvas.internal_ResizeDelegate();
        QCOMPARE(canvas.events, QStringList{QStringLiteral("resized")});
    }

    void colorizeKeepsTheSilhouetteOnly() {
        QVERIFY(TesselControlCanvas::ColorizeImage(QImage(), Qt::red).isNull());
        QImage source(4, 2, QImage::Format_ARGB32);
        source.fill(Qt::transparent);
        source.setPixel(0, 0, qRgba(10, 200, 30, 255));
        source.setPixel(1, 1, qRgba(0, 0, 255, 128));
        source.setDotsPerMeterX(5000);
        source.setDotsPerMeterY(6000);
        // Only each pixel's alpha survives: RGB is replaced by the given colour, while the size
        // and dots-per-metre are copied from the source.
        const QImage result = TesselControlCanvas::ColorizeImage(source, QColor(0x25, 0x96, 0xBE));
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result.dotsPerMeterX(), 5000);
        QCOMPARE(result.dotsPerMeterY(), 6000);
        QCOMPARE(result.pixel(0, 0), qRgba(0x25, 0x96, 0xBE, 255));
        QCOMPARE(qAlpha(result.pixel(1, 1)), 128);
        // The source pixel here was pure blue with alpha 128, so red 0x25 shows the colour
        // replaced while the alpha is kept.
        QCOMPARE(qRed(result.pixel(1, 1)), 0x25);
        QCOMPARE(qAlpha(result.pixel(3, 0)), 0);
    }

    void gradientFillsTheWholeSurface_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QPoint>("startPixel");
        QTest::addColumn<QPoint>("endPixel");
        QTest::newRow("vertical runs top to bottom") << true << QPoint(50, 0) << QPoint(0, 99);
        QTest::newRow("horizontal runs left to right") << false << QPoint(0, 50) << QPoint(99, 0);
    }

    void gradientFillsTheWholeSurface() {
        QFETCH(bool, vertical);
        QFETCH(QPoint, startPixel);
        QFETCH(QPoint, endPixel);
        // Drawn at a backing scale of 2, so the surface is 100 x 100 pixels but 50 x 50 points.
        QImage image(100, 100, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter g(&image);
        g.setPen(Qt::green);
        TesselControlCanvas::DrawGradient(g, Qt::black, Qt::white, vertical);
        // DrawGradient leaves the painter's pen as it found it.
        QCOMPARE(g.pen().color(), QColor(Qt::green));
        g.end();
        // Vertical runs from black at the top row to white at the bottom row, and horizontal from
        // left to right; the sampled pixels lie on those ends in device-pixel coordinates.
        QVERIFY(qRed(image.pixel(startPixel)) < 5);
        QVERIFY(qRed(image.pixel(endPixel)) > 250);
        // The far corner at device pixel 99,99 is opaque, so the fill covers all 100 x 100 pixels
        // and not just the first 50 x 50.
        QCOMPARE(qAlpha(image.pixel(99, 99)), 255);
    }

    void cachingBitmapFollowsTheWindowScale() {
        // A null window gives a null image.
        QVERIFY(TesselControlCanvas::BitmapForCaching(10, 10, {}, nullptr).isNull());
        QWidget window;
        const QImage bitmap = TesselControlCanvas::BitmapForCaching(20.7, 10.2, {}, &window);
        const double scale = window.devicePixelRatioF();
        QCOMPARE(bitmap.devicePixelRatio(), scale);
        // Sizes are truncated to whole points before scaling: 20.7 x 10.2 gives 20 x 10 points,
        // which at a scale of 2 is 40 x 20 pixels.
        QCOMPARE(bitmap.size(), QSize(int(20 * scale), int(10 * scale)));
        QVERIFY(bitmap.hasAlphaChannel());
    }
};

LOREBOOK_TEST_MAIN(TesselControlCanvasTest)
#include "tst_tesselcontrolcanvas.moc"
