/*
 * Drives the home search widget with simulated keys and pixel grabs. Return is reported only on
 * release and leaves the query's changed flag alone, while any other key sets that flag. The
 * full-width look squares the rim but keeps the white panel's corners round, and widening moves
 * only the field's right end. The icon is drawn once the renderer is ready, and focus given to the
 * widget passes to its field after one millisecond of the manual clock.
 */
#include "Clock.h"
#include "HomeSearch.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QSignalSpy>

class HomeSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void returnIsReportedOnReleaseAndChangesNothing() {
        HomeSearch search;
        search.setSearchText(QStringLiteral("mark"));
        // isChanged is cleared after the text is set, so the checks below see only what the key
        // does.
        search.isChanged = false;
        QSignalSpy enter(&search, &HomeSearch::EnterPressed);
        QSignalSpy changed(&search, &HomeSearch::TextChanged);
        // A press alone reports nothing; the release reports Enter once.
        QTest::keyPress(search.fieldSearch(), Qt::Key_Return);
        QCOMPARE(enter.count(), 0);
        QTest::keyRelease(search.fieldSearch(), Qt::Key_Return);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(search.SearchText(), QStringLiteral("mark"));
        QVERIFY(!search.isChanged);
        QCOMPARE(changed.count(), 0);
    }

    void anyOtherKeyMarksTheQueryChanged() {
        HomeSearch search;
        search.setSearchText(QStringLiteral("mark"));
        search.isChanged = false;
        // Left moves the cursor without editing, yet still marks the query changed.
        QTest::keyClick(search.fieldSearch(), Qt::Key_Left);
        QVERIFY(search.isChanged);
        QCOMPARE(search.SearchText(), QStringLiteral("mark"));

        search.isChanged = false;
        QSignalSpy changed(&search, &HomeSearch::TextChanged);
        // The earlier Left put the cursor before the final k, so typing s there gives marsk.
        QTest::keyClicks(search.fieldSearch(), QStringLiteral("s"));
        QVERIFY(search.isChanged);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(search.SearchText(), QStringLiteral("marsk"));
    }

    void fullWidthSquaresTheRimButNotThePanel() {
        HomeSearch search;
        const QImage pill = search.grab().toImage();
        search.setIsFullWidth(true);
        const QImage bar = search.grab().toImage();
        const QColor rim = bar.pixelColor(0, 0);
        QVERIFY2(rim.alpha() == 255 && rim.blue() > rim.red(), qPrintable(rim.name()));
        QVERIFY(pill.pixelColor(0, 0) != rim);
        QCOMPARE(bar.pixelColor(2, 30), rim);
        // The white panel's corner stays rounded in both looks.
        QVERIFY(bar.pixelColor(10, 10) != QColor(Qt::white));
        QCOMPARE(bar.pixelColor(30, 30), QColor(Qt::white));
    }

    void wideningWidensTheFieldOnly() {
        HomeSearch search;
        // By default the field starts at x 56 and is 366 wide. At 650 wide it becomes 650 - 56 -
        // 20 = 574, keeping a 20 right margin, while its left end and the icon stay put.
        QCOMPARE(search.fieldSearch()->geometry(), QRect(56, 20, 366, 24));
        search.resize(650, 60);
        search.show();
        QCOMPARE(search.fieldSearch()->geometry(), QRect(56, 20, 574, 24));
        QCOMPARE(search.canvasSearchIcon()->geometry(), QRect(20, 19, 24, 24));
    }

    void theIconIsDrawnOnceTheRendererIsReady() {
        HomeSearch search;
        QVERIFY(search.isInitialized());
        QCOMPARE(search.iconSearch().size(), QSize(24, 24));
        const QImage image = search.grab().toImage();
        bool dark = false;
        for (int y = 19; y < 43 && !dark; ++y)
            for (int x = 20; x < 44 && !dark; ++x)
                dark = image.pixelColor(x, y).lightness() < 100;
        QVERIFY(dark);
    }

    void focusPassesToTheFieldAMillisecondLater() {
        // ManualClock holds the timer that passes focus on, and advancing it by 1 ms fires that
        // timer.
        ManualClock clock;
        QWidget window;
        auto* search = new HomeSearch(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        search->setFocus(Qt::TabFocusReason);
        QVERIFY(search->hasFocus());
        clock.advanceMilliseconds(1);
        QVERIFY(search->fieldSearch()->hasFocus());
    }
};

LOREBOOK_TEST_MAIN(HomeSearchTest)
#include "tst_homesearch.moc"
