// The badge: its font fitting, its colours in every state, and the events it raises, checked on
// the pixels it draws.
#include "TwoScreens.h"

#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"

#include "BadgeTextFit.h"
#include "TesselBadge.h"
#include "TesselColors.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QSignalSpy>

namespace {

using WidgetTesting::enter;
using WidgetTesting::leave;
using WidgetTesting::nearColour;

// darkBlue and paleYellow sit on opposite sides of the dark and light split that the pressed rows
// of fillInEachState rely on: a pressed darkBlue fill is expected lighter, and a pressed
// paleYellow fill darker. White is the caption colour that placeBadge gives every badge.
const QColor darkBlue(20, 50, 140);
const QColor paleYellow(250, 235, 160);
const QColor white(255, 255, 255);

// The smallest rectangle, in device pixels, of pixels that differ clearly from `ground`.
QRect inkBounds(const QImage& picture, const QColor& ground, QRect within) {
    // A default QRect is null, and uniting a null rect with a pixel yields just that pixel, so
    // bounds grows from nothing. A picture with no ink gives back an empty rect, which
    // emptyCaptionDrawsOnlyTheBadge checks for.
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            // Only opaque pixels: the transparent corners outside the badge are not ink.
            const QColor pixel = picture.pixelColor(x, y);
            // The distance is the sum of the three channel differences, from 0 to 765. For
            // example, (40, 70, 160) against darkBlue gives 20 + 20 + 20 = 60, which is not above
            // the limit and so is not ink.
            const int distance = qAbs(pixel.red() - ground.red()) +
                                 qAbs(pixel.green() - ground.green()) +
                                 qAbs(pixel.blue() - ground.blue());
            // Half-covered pixels on the rounded edge are skipped along with fully transparent
            // ones, so only solid pixels can widen the bounds.
            if (pixel.alpha() == 255 && distance > 60)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

// The pixel of `picture` that differs most from `ground`: the heart of a glyph.
QColor strongestInk(const QImage& picture, const QColor& ground) {
    // best starts below any possible distance, so the first opaque pixel is always taken, even
    // when it equals the ground. A picture with no opaque pixel returns the ground itself.
    QColor strongest = ground;
    int best = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            const int distance = qAbs(pixel.red() - ground.red()) +
                                 qAbs(pixel.green() - ground.green()) +
                                 qAbs(pixel.blue() - ground.blue());
            // The comparison is strict, so on a tie the first pixel in row order is kept.
            if (pixel.alpha() == 255 && distance > best) {
                best = distance;
                strongest = pixel;
            }
        }
    return strongest;
}

// The badge is a child of the window, which owns it and deletes it. The returned pointer is valid
// only while the window lives. The position (20, 20) keeps the badge inside the window's default
// 400 x 300.
TesselBadge* placeBadge(QWidget& window, QSize size, const QColor& background) {
    auto* badge = new TesselBadge(&window);
    badge->setGeometry(QRect(QPoint(20, 20), size));
    badge->setBackgroundColor(background);
    badge->setTextColor(white);
    badge->show();
    return badge;
}

} // namespace

class TestBadge : public QObject {
    Q_OBJECT

    TestSystem system;

private Q_SLOTS:
    // Every test needs both the scale 1 and the scale 2 screen. Without them, windowAtScale finds
    // no screen to match and leaves the window where it was first placed.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    // --- font fitting ---

    void margins_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<qint64>("padding");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("vertical");
        // Each margin is the total taken off one dimension, as fitFontSize and
        // captionIsFittedAndCentred subtract it once from the width or height. Scale 2 doubles the
        // margin from 6 to 12. Padding 4 adds 8 to give 14, so the padding counts on both sides. A
        // pill's horizontal margin is the height over three, 32 / 3 = 10.67, while its vertical
        // margin stays at 6.
        QTest::newRow("154 x 32, scale 1") << 1.0 << qint64(0) << false << 6.0 << 6.0;
        QTest::newRow("154 x 32, scale 2") << 2.0 << qint64(0) << false << 12.0 << 12.0;
        QTest::newRow("text padding 4") << 1.0 << qint64(4) << false << 14.0 << 14.0;
        QTest::newRow("pill of height 32") << 1.0 << qint64(0) << true << 32.0 / 3.0 << 6.0;
    }
    void margins() {
        QFETCH(double, scale);
        QFETCH(qint64, padding);
        QFETCH(bool, pill);
        QFETCH(double, horizontal);
        QFETCH(double, vertical);
        const auto m = BadgeTextFit::margins(QSizeF(154, 32), scale, padding, pill);
        // QCOMPARE on doubles is fuzzy, so 32.0 / 3.0 matches however the margin computes it.
        QCOMPARE(m.horizontal, horizontal);
        QCOMPARE(m.vertical, vertical);
    }

    // Text in a 154 x 32 badge whose width and line height grow by fixed amounts per unit of
    // size: the fit ends on the first size that no longer fits, one step past the last that does.
    void fitStopsAtTheFirstSizeThatNoLongerFits_data() {
        QTest::addColumn<double>("widthPerSize");
        QTest::addColumn<double>("heightPerSize");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("size");
        // The height left is 32 - 6 = 26. Size 17.2 gives 25.8, which fits, and 17.4 gives 26.1,
        // which does not, so the answer is 17.4. At that size the width, 69.6, is far below 148.
        // The sizes step by 0.2 from 1.
        QTest::newRow("height limits: 26 / 1.5 = 17.33") << 4.0 << 1.5 << 6.0 << 17.4;
        // The width left is 154 - 114 = 40. Size 13.2 gives 39.6 and 13.4 gives 40.2, which no
        // longer fits, while the height, 13.4, is well under 26.
        QTest::newRow("width limits: 40 / 3 = 13.33") << 3.0 << 1.0 << 114.0 << 13.4;
        // A horizontal margin equal to the width leaves no room. The very first size, 1, already
        // fails, because its width of 3 is not below 0, so the fit returns 1.
        QTest::newRow("no room: the first size") << 3.0 << 1.0 << 154.0 << 1.0;
    }
    void fitStopsAtTheFirstSizeThatNoLongerFits() {
        QFETCH(double, widthPerSize);
        QFETCH(double, heightPerSize);
        QFETCH(double, horizontal);
        QFETCH(double, size);
        const double fitted =
            BadgeTextFit::fitFontSize(QSizeF(154, 32), {horizontal, 6.0}, [&](double s) {
                return QSizeF(widthPerSize * s, heightPerSize * s);
            });
        // The tolerance of 0.01 absorbs the sum of many 0.2 steps, which is not exact in binary
        // floating point.
        QVERIFY2(qAbs(fitted - size) < 0.01, qPrintable(QString::number(fitted)));
    }

    // The measure never grows, so no size ever fails. The fit must stop at its upper bound rather
    // than loop for ever.
    void fitIsBoundedAndHandlesEmptyText() {
        // Nothing ever fills the badge: the size stops at 1000.
        QVERIFY(BadgeTextFit::fitFontSize(QSizeF(154, 32), {6, 6},
                                          [](double) { return QSizeF(0, 0); }) >= 1000.0);
        // An empty caption has no width, so the height alone decides.
        const double empty = BadgeTextFit::fitFontSize(QSizeF(154, 32), {6, 6},
                                                       [](double s) { return QSizeF(0, 1.5 * s); });
        // Only the height grows here, so this is the same case as the height-limited row and gives
        // 17.4.
        QVERIFY(qAbs(empty - 17.4) < 0.01);
    }

    // The badge draws its caption at the fitted size, centred, for the examples of each
    // margin rule: the ink it draws matches the caption drawn at the fitted size by hand.
    void captionIsFittedAndCentred_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("padding");
        QTest::addColumn<bool>("pill");
        // These are the four examples of margins_data, now drawn by a real badge, so that each
        // margin rule is checked on pixels.
        QTest::newRow("154 x 32 at scale 1") << 1 << QSize(154, 32) << qint64(0) << false;
        QTest::newRow("154 x 32 at scale 2") << 2 << QSize(154, 32) << qint64(0) << false;
        QTest::newRow("text padding 4") << 1 << QSize(154, 32) << qint64(4) << false;
        QTest::newRow("pill of height 32") << 1 << QSize(154, 32) << qint64(0) << true;
    }
    void captionIsFittedAndCentred() {
        QFETCH(int, scale);
        QFETCH(QSize, size);
        QFETCH(qint64, padding);
        QFETCH(bool, pill);
        const auto window = TwoScreens::windowAtScale(scale);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, size, darkBlue);
        badge->setText(QStringLiteral("Continue"));
        badge->setTextPadding(padding);
        badge->setIsPill(pill);
        // The badge takes its scale from the screen of its window. This check shows the window
        // landed on the intended screen.
        QCOMPARE(badge->devicePixelRatioF(), qreal(scale));

        const QImage picture = TwoScreens::drawn(*badge);
        // The picture is in device pixels: 154 x 32 at scale 1 and 308 x 64 at scale 2.
        QCOMPARE(picture.size(), size * scale);
        // The whole fill is darkBlue, so only the white caption counts as ink.
        const QRect ink = inkBounds(picture, darkBlue, picture.rect());
        QVERIFY(!ink.isEmpty());

        // The caption by hand, at the size the fitting rule gives with this font's metrics.
        const auto margins = BadgeTextFit::margins(size, scale, padding, pill);
        // The caption is measured with a copy of the badge's own font, so the font family and the
        // other font settings match what the badge draws.
        QFont font = badge->font();
        // The fit works in pixel sizes, but setPointSizeF wants points. s is therefore scaled by
        // 72 over the logical vertical DPI: at 96 DPI, a size of 16 becomes 12 points.
        const auto setSize = [&](double s) { font.setPointSizeF(s * 72.0 / badge->logicalDpiY()); };
        // The measure is the caption's advance and the font's line height, at each size the fit
        // tries.
        const double fitted = BadgeTextFit::fitFontSize(size, margins, [&](double s) {
            setSize(s);
            const QFontMetricsF metrics(font, badge);
            return QSizeF(metrics.horizontalAdvance(badge->Text()), metrics.height());
        });
        setSize(fitted);
        const QFontMetricsF metrics(font, badge);
        // The fitted size must fail on at least one axis, where failing means reaching the space
        // left, which matches the stopping rule tested above.
        QVERIFY(metrics.horizontalAdvance(badge->Text()) >= size.width() - margins.horizontal ||
                metrics.height() >= size.height() - margins.vertical);
        // One 0.2 step back must fit on both axes strictly. This proves the fitted size is the
        // first that fails and not some later one.
        setSize(fitted - 0.2);
        const QFontMetricsF smaller(font, badge);
        QVERIFY(smaller.horizontalAdvance(badge->Text()) < size.width() - margins.horizontal);
        QVERIFY(smaller.height() < size.height() - margins.vertical);

        // The reference is drawn at the fitted size itself, the first size that does not fit,
        // because that is the size the badge is expected to use.
        setSize(fitted);
        QImage reference(size * scale, QImage::Format_ARGB32);
        // With the device pixel ratio set, the painter works in points while the text is
        // rasterised at device resolution, just as in the badge's drawing.
        reference.setDevicePixelRatio(scale);
        reference.fill(darkBlue);
        {
            QPainter painter(&reference);
            painter.setFont(font);
            painter.setPen(white);
            // The caption is centred by its advance across the width and by its line height down
            // the height, with the baseline placed one ascent below the top of that line.
            painter.drawText(QPointF((size.width() - metrics.horizontalAdvance(badge->Text())) / 2,
                                     metrics.ascent() + (size.height() - metrics.height()) / 2),
                             badge->Text());
        }
        const QRect expected = inkBounds(reference, darkBlue, reference.rect());
        // Each edge of the drawn ink may lie up to one device pixel from the reference edge.
        QVERIFY2(qAbs(ink.left() - expected.left()) <= 1 &&
                     qAbs(ink.right() - expected.right()) <= 1 &&
                     qAbs(ink.top() - expected.top()) <= 1 &&
                     qAbs(ink.bottom() - expected.bottom()) <= 1,
                 qPrintable(QStringLiteral("drawn %1,%2 %3x%4, expected %5,%6 %7x%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(expected.width())
                                .arg(expected.height())));
    }

    void newBadgeSaysUntitled() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), darkBlue);
        QCOMPARE(badge->Text(), QStringLiteral("Untitled"));
        // A new badge must both report "Untitled" and actually draw some caption ink.
        QVERIFY(!inkBounds(TwoScreens::drawn(*badge), darkBlue, QRect(0, 0, 154, 32)).isEmpty());
    }

    void emptyCaptionDrawsOnlyTheBadge() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), darkBlue);
        badge->setText(QString());
        // Only the inner area, 10 pixels in from the sides and 4 from the top and bottom, is
        // searched. At scale 1 device pixels equal points. An empty caption must leave no ink
        // there.
        QVERIFY(inkBounds(TwoScreens::drawn(*badge), darkBlue, QRect(10, 4, 134, 24)).isEmpty());
    }

    // --- colours ---

    void fillInEachState_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("isButton");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("idle") << darkBlue << true << true << false << darkBlue;
        QTest::newRow("pressed button, dark: lighter")
            << darkBlue << true << true << true << TesselColors::Lighten(darkBlue, 45);
        QTest::newRow("pressed button, light: darker")
            << paleYellow << true << true << true << TesselColors::Darken(paleYellow, 45);
        // Holding the mouse down on a badge that is not a button leaves its fill as it is.
        QTest::newRow("pressed, not a button: unchanged")
            << darkBlue << false << true << true << darkBlue;
        QTest::newRow("disabled: darker by 75")
            << paleYellow << true << false << false << TesselColors::Darken(paleYellow, 75);
    }
    void fillInEachState() {
        QFETCH(QColor, background);
        QFETCH(bool, isButton);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(QColor, fill);
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), background);
        badge->setIsButton(isButton);
        badge->setEnabled(enabled);
        if (pressed)
            QTest::mousePress(badge, Qt::LeftButton, {}, QPoint(10, 10));
        const QImage picture = TwoScreens::drawn(*badge);
        // The two probes, at the middle of the left side and the middle of the top, lie away from
        // the caption, so they see only the fill.
        QVERIFY(nearColour(picture.pixelColor(4, 16), fill, 3));
        QVERIFY(nearColour(picture.pixelColor(77, 2), fill, 3));
        if (pressed)
            QTest::mouseRelease(badge, Qt::LeftButton, {}, QPoint(10, 10));
    }

    void disabledTextIsDarkerAndEnablingRestoresIt() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        const QColor red(255, 0, 0);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), white);
        badge->setTextColor(red);
        badge->setEnabled(false);
        const QImage disabled = TwoScreens::drawn(*badge);
        // Disabling darkens the ground and the caption alike, each by 75.
        const QColor darkGround = TesselColors::Darken(white, 75);
        QVERIFY(nearColour(disabled.pixelColor(4, 16), darkGround, 3));
        // The strongest ink is the solid heart of a glyph, where edge smoothing has not mixed the
        // caption with the ground. This allows a tight tolerance of 6.
        QVERIFY(nearColour(strongestInk(disabled, darkGround), TesselColors::Darken(red, 75), 6));

        // Enabling again must bring back both the original ground and the original caption colour.
        badge->setEnabled(true);
        const QImage enabled = TwoScreens::drawn(*badge);
        QVERIFY(nearColour(enabled.pixelColor(4, 16), white, 3));
        QVERIFY(nearColour(strongestInk(enabled, white), red, 6));
    }

    void hoverOutlineOnlyForButtons_data() {
        QTest::addColumn<bool>("isButton");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("button: outline lighter than the dark fill")
            << true << TesselColors::Lighten(darkBlue, 45);
        // A badge that is not a button draws no outline, so its edge stays the fill colour.
        QTest::newRow("not a button: no outline") << false << darkBlue;
    }
    void hoverOutlineOnlyForButtons() {
        QFETCH(bool, isButton);
        QFETCH(QColor, edge);
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), darkBlue);
        badge->setIsButton(isButton);
        enter(*badge);
        const QImage picture = TwoScreens::drawn(*badge);
        // The outline is two points wide along the straight top edge; the fill lies inside it.
        QVERIFY(nearColour(picture.pixelColor(77, 0), edge, 4));
        QVERIFY(nearColour(picture.pixelColor(77, 1), edge, 4));
        // Row 3 lies just inside the two-pixel outline, so it must already be the plain fill.
        QVERIFY(nearColour(picture.pixelColor(77, 3), darkBlue, 3));

        leave(*badge);
        // Leaving removes the outline again.
        QVERIFY(nearColour(TwoScreens::drawn(*badge).pixelColor(77, 0), darkBlue, 4));
    }

    // --- events ---

    void releaseAnywherePresses() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), darkBlue);
        // Pressed is raised on release, not on press.
        QSignalSpy pressed(badge, &TesselBadge::Pressed);
        QTest::mousePress(badge, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(pressed.size(), 0);
        // The release lands outside the 154 x 32 badge and still counts as a press.
        QTest::mouseRelease(badge, Qt::LeftButton, {}, QPoint(300, 200)); // outside the badge
        QCOMPARE(pressed.size(), 1);

        // A badge that is not a button raises Pressed on a click too.
        badge->setIsButton(false);
        QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(pressed.size(), 2);
    }

    void doubleClickAndHoverEvents() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), darkBlue);
        QSignalSpy doublePressed(badge, &TesselBadge::DoublePressed);
        QSignalSpy entered(badge, &TesselBadge::MouseEnter);
        QSignalSpy exited(badge, &TesselBadge::MouseExit);
        // A double click raises DoublePressed exactly once.
        QTest::mouseDClick(badge, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(doublePressed.size(), 1);
        enter(*badge);
        leave(*badge);
        QCOMPARE(entered.size(), 1);
        QCOMPARE(exited.size(), 1);
    }

    void disabledBadgeRaisesNothing() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), darkBlue);
        badge->setIsButton(true);
        badge->setEnabled(false);
        // The spies are attached after disabling, so they record only the input sent to the
        // disabled badge.
        QSignalSpy pressed(badge, &TesselBadge::Pressed);
        QSignalSpy doublePressed(badge, &TesselBadge::DoublePressed);
        QSignalSpy entered(badge, &TesselBadge::MouseEnter);
        QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseDClick(badge, Qt::LeftButton, {}, QPoint(10, 10));
        enter(*badge);
        QCOMPARE(pressed.size(), 0);
        QCOMPARE(doublePressed.size(), 0);
        QCOMPARE(entered.size(), 0);
        // Nor did it take the hover state: enabled again, it shows no outline.
        badge->setEnabled(true);
        QVERIFY(nearColour(TwoScreens::drawn(*badge).pixelColor(77, 0), darkBlue, 4));
    }

    void colourPairFollowsTheAppearance() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselBadge* badge = placeBadge(*window, QSize(154, 32), darkBlue);
        // The pair holds a light colour first and a dark one second. The badge picks between them
        // by the shared appearance flag each time it draws.
        badge->setBackgroundColor(TesselColorPair(paleYellow, darkBlue));
        system.dark = false;
        QVERIFY(nearColour(TwoScreens::drawn(*badge).pixelColor(4, 16), paleYellow, 3));
        system.dark = true;
        QVERIFY(nearColour(TwoScreens::drawn(*badge).pixelColor(4, 16), darkBlue, 3));
        // system is shared by the whole test object, so the light appearance is restored for any
        // test that runs later.
        system.dark = false;
    }
};

// The test class is declared in this file, so moc output for it is included at the end.
LOREBOOK_TEST_MAIN(TestBadge)
#include "tst_badge.moc"
