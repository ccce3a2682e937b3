// The About window and the texts and scaling it is built from.
#include "AboutTexts.h"
#include "CoverScale.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "windowAbout.h"

#include <QLabel>
#include <QPainter>

namespace {

using WidgetTesting::control;
using WidgetTesting::nearColour;

// A picture in four coloured quarters, so where each part lands on screen shows the scaling.
QImage quarters(QSize size) {
    // Each quarter is filled in its own colour so that where the colours meet on screen shows how
    // the picture was scaled and placed.
    QImage picture(size, QImage::Format_ARGB32);
    QPainter p(&picture);
    // Integer halves: with an odd size the right and bottom quarters take the extra pixel, because
    // they are filled with size minus the half (101 wide gives 50 red, 51 green).
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, size.width() - w, h, Qt::green);
    p.fillRect(0, h, w, size.height() - h, Qt::blue);
    p.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return picture;
}

// A single-colour picture, so that any pixel sampled from it must show that one colour.
QImage solid(QSize size, const QColor& colour) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

class AboutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected factor is the larger of area width over picture width and area height over
    // picture height. For 100×400 into 496×272 that is max(4.96, 0.68) = 4.96, and for 1000×100 it
    // is max(0.496, 2.72) = 2.72. An empty area or picture gives 1.
    void coverScaleTakesTheLargerRatio_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("factor");
        QTest::newRow("twice the window: halved") << QSize(992, 544) << QSize(496, 272) << 0.5;
        QTest::newRow("square, small: grows to the width")
            << QSize(100, 100) << QSize(496, 272) << 4.96;
        QTest::newRow("tall: grows to the width, bottom overflows")
            << QSize(100, 400) << QSize(496, 272) << 4.96;
        QTest::newRow("wide: grows to the height, right overflows")
            << QSize(1000, 100) << QSize(496, 272) << 2.72;
        QTest::newRow("empty area counts as 1") << QSize(100, 100) << QSize(0, 0) << 1.0;
        QTest::newRow("empty picture is left as it is") << QSize(0, 0) << QSize(496, 272) << 1.0;
    }
    void coverScaleTakesTheLargerRatio() {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(double, factor);
        // QCOMPARE on doubles compares fuzzily, so 4.96 computed as 496/100 still matches.
        QCOMPARE(CoverScale::factor(picture, area), factor);
        const QSizeF covering = CoverScale::coveringSize(picture, area);
        // Empty sizes are skipped here because their factor of 1 does not make the picture cover
        // the area. The 1e-9 allows for rounding in the multiplied size.
        if (!picture.isEmpty() && !area.isEmpty()) {
            QVERIFY(covering.width() >= area.width() - 1e-9);
            QVERIFY(covering.height() >= area.height() - 1e-9);
        }
    }

    // The Qt version is passed in, so the expected text does not depend on the Qt library the test
    // runs against.
    void versionTextNamesTheRealToolChain() {
        QCOMPARE(AboutTexts::versionText(QStringLiteral("6.4.2")),
                 QStringLiteral("Version: 1.0.1\nBuild Date: 2025-03-09\nQt Version: 6.4.2"));
    }

    // A clock year later than the first year gives a range joined by an en dash. The first year
    // itself, or any earlier year, gives the first year alone.
    void copyrightYearsEndWithTheClock_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("years");
        QTest::newRow("a later year") << 2031 << QStringLiteral("2025\u20132031");
        QTest::newRow("the first year alone") << 2025 << QStringLiteral("\u00A9 2025 ");
        QTest::newRow("a clock set too early") << 2019 << QStringLiteral("\u00A9 2025 ");
    }
    // On failure, the line that was actually produced is printed.
    void copyrightYearsEndWithTheClock() {
        QFETCH(int, year);
        QFETCH(QString, years);
        QVERIFY2(AboutTexts::copyrightLine(year).contains(years),
                 qPrintable(AboutTexts::copyrightLine(year)));
    }

    void licenceNoticeListsBothLibraries() {
        const QStringList lines = AboutTexts::licenceNotice().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QStringLiteral("Open Source Licenses"));
        QCOMPARE(lines[2], QStringLiteral("Bootstrap:"));
        QCOMPARE(lines[5], QStringLiteral("mark.js:"));
        for (int line : {3, 6})
            QVERIFY(lines[line].startsWith(QLatin1String("    MIT License (")));
        QVERIFY(lines[1].isEmpty() && lines[4].isEmpty());
    }

    void windowShowsItsTextsOverTheBundlePictures() {
        TestSystem desktop;
        windowAbout about(desktop, nullptr, QDate(2030, 6, 1));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tesselware Documentation"));
        QCOMPARE(about.size(), windowAbout::WindowSize);
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(about.minimumSize(), about.maximumSize()); // not resizable
        auto* title = control<QLabel>(about, "labelTitle");
        auto* version = control<QLabel>(about, "labelVersion");
        auto* licences = control<QLabel>(about, "Label1");
        auto* copyright = control<QLabel>(about, "labelCopyright");
        QCOMPARE(title->text(), QStringLiteral("About Tesselware Documentation"));
        QCOMPARE(version->text(), AboutTexts::versionText(QString::fromLatin1(qVersion())));
        QVERIFY(copyright->text().contains(QStringLiteral("2025\u20132030")));
        QCOMPARE(licences->text(), AboutTexts::licenceNotice());
        QVERIFY(licences->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        // Centred on the main display.
        QVERIFY((about.geometry().center() - desktop.displays.first().center()).manhattanLength() <=
                2);

        // Every text fits its label: nothing is clipped.
        for (QLabel* label : {title, version, licences, copyright}) {
            // A word-wrapped label is measured by the height it needs at its actual width. Other
            // labels are measured by their size hint.
            const QSize needed = label->wordWrap()
                                     ? QSize(label->width(), label->heightForWidth(label->width()))
                                     : label->sizeHint();
            QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                     qPrintable(label->objectName()));
        }
    }

    // The 100×100 picture is scaled up until it fills the width, so it overflows at the bottom.
    // The 2000×544 picture is scaled to fill the height, so it overflows at the right.
    void backgroundCoversTheWindowAndIsCutAtRightOrBottom_data() {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("smaller and square: cut at the bottom") << QSize(100, 100);
        QTest::newRow("larger and wide: cut at the right") << QSize(2000, 544);
    }
    void backgroundCoversTheWindowAndIsCutAtRightOrBottom() {
        QFETCH(QSize, picture);
        TestSystem desktop;
        // The first picture is the background and the second the badge's, as the badge test below
        // shows.
        windowAbout about(desktop, nullptr, QDate(2030, 1, 1),
                          {quarters(picture), solid({10, 10}, Qt::black)});
        const QImage shown = about.grab().toImage();
        const QSizeF drawn = CoverScale::coveringSize(picture, windowAbout::WindowSize);
        // The picture starts at the top-left corner: its quarters meet at half its drawn size,
        // wherever that falls in the window.
        const QPoint meet(int(drawn.width() / 2), int(drawn.height() / 2));
        auto at = [&](int x, int y) { return shown.pixelColor(x, y); };
        QVERIFY(nearColour(at(2, 2), Qt::red));
        // The 490 cap keeps the sample inside the window when the colours meet beyond its right
        // edge.
        QVERIFY(nearColour(at(std::min(meet.x() - 3, 490), 2), Qt::red));
        // The green and blue quarters can only be checked when their boundary falls inside the
        // window.
        if (meet.x() + 3 < shown.width())
            QVERIFY(nearColour(at(meet.x() + 3, 2), Qt::green));
        if (meet.y() + 3 < shown.height())
            QVERIFY(nearColour(at(2, meet.y() + 3), Qt::blue));
        // Nothing of the blue fill underneath shows anywhere at the edges.
        QVERIFY(!nearColour(at(shown.width() - 1, shown.height() - 1), QColor(0x25, 0x96, 0xBE)));
        // If the vertical meet lies below the window, the red quarter reaches the bottom edge.
        // Otherwise the blue quarter does.
        QVERIFY(nearColour(at(2, shown.height() - 1),
                           meet.y() < shown.height() ? QColor(Qt::blue) : QColor(Qt::red)));
        QVERIFY(nearColour(at(shown.width() - 1, 2),
                           meet.x() < shown.width() ? QColor(Qt::green) : QColor(Qt::red)));
    }

    // The background is green and the badge red, so any pixel shows which of the two was drawn
    // there.
    void badgeCornersShowTheBackground() {
        TestSystem desktop;
        windowAbout about(desktop, nullptr, QDate(2030, 1, 1),
                          {solid({10, 10}, Qt::green), solid({310, 120}, Qt::red)});
        const QImage shown = about.grab().toImage();
        const QRect badge = windowAbout::BadgeFrame;
        // The corner pixels are outside arcs of radius 10; the middle of each edge is inside.
        for (const QPoint corner :
             {badge.topLeft(), badge.topRight(), badge.bottomLeft(), badge.bottomRight()})
            QVERIFY2(nearColour(shown.pixelColor(corner), Qt::green),
                     qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        QVERIFY(nearColour(shown.pixelColor(badge.left() + 1, badge.center().y()), Qt::red));
        QVERIFY(nearColour(shown.pixelColor(badge.center().x(), badge.top() + 1), Qt::red));
        // The point ten pixels in from the corner is the centre of the corner arc, so it is always
        // inside the badge.
        QVERIFY(nearColour(shown.pixelColor(badge.left() + 10, badge.top() + 10), Qt::red));
    }

    void clickingTheBadgeOpensTheQtSite() {
        TestSystem desktop;
        windowAbout about(desktop);
        // The window is shown so that the badge widget receives the mouse click.
        about.show();
        QTest::mouseClick(control<QWidget>(about, "canvasTKB"), Qt::LeftButton, {}, QPoint(20, 20));
        // TestSystem records the URL it is asked to open, so the click is checked without starting
        // a browser.
        QCOMPARE(desktop.openedUrls, QList<QUrl>{windowAbout::BadgeSite});
        QCOMPARE(windowAbout::BadgeSite.host(), QStringLiteral("www.qt.io"));
        QCOMPARE(windowAbout::BadgeSite.scheme(), QStringLiteral("https"));
    }
};

LOREBOOK_TEST_MAIN(AboutTest)
#include "tst_about.moc"
