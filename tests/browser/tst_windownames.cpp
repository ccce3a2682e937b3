// Names as the reader types, in a real browser window on a release with symbols: the list
// under the field and its keys, the names that lead a search's results, and the ways to the
// field from anywhere (Ctrl+K, "/", Tab) and home (the breadcrumb's "Home", the logo).
#include "BrowserWindowTesting.h"
#include "ElidedLabel.h"
#include "HomeSearch.h"
#include "PageEngine.h"
#include "ReadingPlaces.h"
#include "ReleaseFixtures.h"
#include "ReleaseGenerator.h"
#include "SymbolSuggestions.h"
#include "TestMain.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

using namespace BrowserWindowTesting;
using AnimationTesting::runAnimations;
using WebViewTesting::evaluate;

QString writeFixture(const QString& folder) {
    const QString path = folder + QStringLiteral("/Named.sqlite");
    const QByteArray filler = QByteArray("<p>Filler line.</p>\n").repeated(300);
    writeReleaseRows(path,
                     {{1, std::nullopt, "Alpha", "<p>Alpha page</p>" + filler},
                      {2, 1, "Beta",
                       "<p>Beta page</p>" + filler +
                           "<dl><dt id=\"asyncio.gather\">asyncio.gather(*aws)</dt><dd>Runs them; "
                           "gathers.</dd></dl>" +
                           filler},
                      {3, 1, "Delta", "<p>Delta page, no names</p>"}});
    ReleaseFixtures::writeSymbols(
        path, {{QStringLiteral("asyncio.gather"), QStringLiteral("function"), 2,
                QStringLiteral("asyncio.gather")},
               {QStringLiteral("gather_all"), QStringLiteral("function"), 3, QString()},
               {QStringLiteral("Alpha"), QStringLiteral("class"), 1, QString()}});
    return path;
}

HomeSearch* searchBox(const windowMain& window) {
    return WidgetTesting::control<HomeSearch>(window, "HomeSearch1");
}
QLineEdit* field(const windowMain& window) {
    return searchBox(window)->fieldSearch();
}
SymbolSuggestions* names(const windowMain& window) {
    return WidgetTesting::control<SymbolSuggestions>(window, "listNames");
}
QStringList listedNames(const windowMain& window) {
    QStringList listed;
    for (const SymbolHit& hit : names(window)->hits())
        listed << hit.name;
    return listed;
}
// The lines of the results as a screen reader reads them.
QStringList readResults(const windowMain& window) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(
        WidgetTesting::control<ListBox>(window, "listSearchResults"));
    QStringList rows;
    for (int row = 0; row < list->childCount(); ++row)
        rows << list->child(row)->text(QAccessible::Name);
    return rows;
}

} // namespace

class WindowNamesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString release;
    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<ManualClock> clock;

    // A loaded, active window; null when it did not get there.
    std::unique_ptr<windowMain> activeWindow() {
        auto window = fixture->loadedWindow(release, clock.get());
        if (!window)
            return nullptr;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        return window;
    }

    // A window reopened at Beta, where the reader left the release; null when it is not.
    std::unique_ptr<windowMain> windowReopenedAtBeta() {
        ReadingPlaces::save(*fixture->settings, release, {2, {}});
        auto window = activeWindow();
        if (!window || !showsPage(*window, *clock, QStringLiteral("Beta page")))
            return nullptr;
        return window;
    }

    [[nodiscard]] static bool namesListed(const windowMain& window, const QStringList& expected) {
        if (EventWaits::until(
                [&] { return names(window)->isVisible() && listedNames(window) == expected; }))
            return true;
        qWarning("listed: %s", qPrintable(listedNames(window).join(QLatin1Char(' '))));
        return false;
    }

private Q_SLOTS:
    void initTestCase() { release = writeFixture(folder.path()); }
    void init() {
        fixture = std::make_unique<WindowFixture>(QStringLiteral("com.tesselware.namestest"));
        clock = std::make_unique<ManualClock>();
    }
    void cleanup() {
        fixture.reset();
        clock.reset();
    }

    void typedNamesListUnderTheFieldAndOpenAtTheirPlace() {
        auto window = activeWindow();
        QVERIFY(window);
        field(*window)->setFocus();
        QTest::keyClicks(field(*window), QStringLiteral("gath"));
        QVERIFY(
            namesListed(*window, {QStringLiteral("gather_all"), QStringLiteral("asyncio.gather")}));
        // Under the field, not over it.
        QVERIFY(names(*window)->y() >= searchBox(*window)->mapTo(window.get(), QPoint()).y() +
                                           searchBox(*window)->height() - 10);

        // Escape closes the list and leaves the query.
        QTest::keyClick(field(*window), Qt::Key_Escape);
        QVERIFY(!names(*window)->isVisible());
        QCOMPARE(field(*window)->text(), QStringLiteral("gath"));

        QTest::keyClicks(field(*window), QStringLiteral("er"));
        QVERIFY(
            namesListed(*window, {QStringLiteral("gather_all"), QStringLiteral("asyncio.gather")}));
        QTest::keyClick(field(*window), Qt::Key_Down);
        QTest::keyClick(field(*window), Qt::Key_Down);
        QTest::keyClick(field(*window), Qt::Key_Down); // no further than the last
        QCOMPARE(names(*window)->chosenRow(), 1);
        QTest::keyClick(field(*window), Qt::Key_Up);
        QTest::keyClick(field(*window), Qt::Key_Down);
        QTest::keyClick(field(*window), Qt::Key_Return);

        // Its page, at its element, the name highlighted, the field in the header holding it.
        QVERIFY(showsPage(*window, *clock, QStringLiteral("Beta page")));
        QVERIFY(!names(*window)->isVisible());
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha > Beta"));
        QCOMPARE(field(*window)->text(), QStringLiteral("asyncio.gather"));
        QCOMPARE(searchBox(*window)->parentWidget(), window.get());
        QVERIFY(searchBox(*window)->isVisible());
        QVERIFY(WebViewTesting::waitForScroll(viewer(*window), [&](double) {
            return qAbs(evaluate(viewer(*window),
                                 QStringLiteral("document.getElementById('asyncio.gather')."
                                                "getBoundingClientRect().top"))
                            .toDouble()) < 2;
        }));
        QVERIFY(EventWaits::until([&] {
            return evaluate(viewer(*window),
                            QStringLiteral("Array.from(document.querySelectorAll("
                                           "'.text-bg-warning')).map(e => e.textContent).join('')"))
                .toString()
                .contains(QLatin1String("asyncio.gather"));
        }));
    }

    void returnWithoutAChoiceSearchesWithTheNamesFirst() {
        fixture->desktop->reducedMotion = true;
        auto window = activeWindow();
        QVERIFY(window);
        field(*window)->setFocus();
        QTest::keyClicks(field(*window), QStringLiteral("gather"));
        QVERIFY(
            namesListed(*window, {QStringLiteral("gather_all"), QStringLiteral("asyncio.gather")}));
        QTest::keyClick(field(*window), Qt::Key_Return);
        QVERIFY(runAnimations(*clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelSearchResults));
        QVERIFY(!names(*window)->isVisible());
        // The names that begin with the query or end a qualified name with it, marked by their
        // kind, then the search as ever.
        QCOMPARE(readResults(*window),
                 (QStringList{QStringLiteral("gather_all, function in Delta"),
                              QStringLiteral("asyncio.gather, function in Beta"),
                              QStringLiteral("Beta, in Alpha")}));
        // No list comes up over the results for a query typed before them.
        QTest::qWait(100);
        QVERIFY(!names(*window)->isVisible());

        // A name row opens its page.
        WidgetTesting::control<ListBox>(*window, "listSearchResults")->setSelectedRow(0);
        QVERIFY(showsPage(*window, *clock, QStringLiteral("Delta page")));
    }

    void ctrlKFindsTheFieldFromAReopenedPage() {
        auto window = windowReopenedAtBeta();
        QVERIFY(window);
        QVERIFY(!field(*window)->isVisible());
        viewer(*window)->setFocus();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        // The field docks, animated, with the caret in it at once; nothing is searched.
        QVERIFY(TesselAnimator::anyPlaying());
        QVERIFY(field(*window)->hasFocus());
        QVERIFY(runAnimations(*clock));
        QCOMPARE(searchBox(*window)->parentWidget(), window.get());
        QVERIFY(field(*window)->isVisible());
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelViewer));

        QTest::keyClicks(field(*window), QStringLiteral("delta"));
        QTest::keyClick(field(*window), Qt::Key_Return);
        QVERIFY(runAnimations(*clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelSearchResults));
        QCOMPARE(readResults(*window), QStringList{QStringLiteral("Delta, in Alpha")});

        // Again from the results: the query is selected, to be typed over.
        WidgetTesting::control<ListBox>(*window, "listSearchResults")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(field(*window)->hasFocus());
        QCOMPARE(field(*window)->selectedText(), QStringLiteral("delta"));
    }

    void slashAndTabReachTheField() {
        fixture->desktop->reducedMotion = true;
        auto window = windowReopenedAtBeta();
        QVERIFY(window);
        tree(*window)->setFocus();
        QTest::keyClick(tree(*window), Qt::Key_Slash);
        QVERIFY(field(*window)->hasFocus());
        QVERIFY(field(*window)->isVisible());
        // In the field, "/" is text.
        QTest::keyClick(field(*window), Qt::Key_Slash);
        QCOMPARE(field(*window)->text(), QStringLiteral("/"));

        // In another window still on a page, Tab from the tree goes round to the field.
        auto other = windowReopenedAtBeta();
        QVERIFY(other);
        tree(*other)->setFocus();
        for (int presses = 0; presses < 8 && !field(*other)->hasFocus(); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(field(*other)->hasFocus());
        QVERIFY(field(*other)->isVisible());
        QCOMPARE(searchBox(*other)->parentWidget(), other.get());
    }

    void theBreadcrumbsHomeAndTheLogoGoHome() {
        auto window = windowReopenedAtBeta();
        QVERIFY(window);
        auto* crumb = WidgetTesting::control<ElidedLabel>(*window, "labelBreadcrumb");
        // A click beside "Home" does nothing.
        QTest::mouseClick(crumb, Qt::LeftButton, {}, crumb->shownSpan(7, 5).center());
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelViewer));
        QTest::mouseClick(crumb, Qt::LeftButton, {}, crumb->shownSpan(0, 4).center());
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelHome));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home"));
        QVERIFY(field(*window)->isVisible());
        // Back returns to the page.
        QVERIFY(WidgetTesting::control<QWidget>(*window, "buttonBack")->isEnabled());

        tree(*window)->setSelectedRow(0);
        QVERIFY(showsPage(*window, *clock, QStringLiteral("Alpha page")));
        QTest::mouseClick(WidgetTesting::control<QWidget>(*window, "canvasLogo"), Qt::LeftButton);
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelHome));
        QCOMPARE(tree(*window)->selectedRow(), -1);
    }

    void aWindowOpenedForAResultShowsTheQueryInItsField() {
        // As the application opens a result of another release: a new window, told at once.
        auto window = fixture->openWindow(release);
        window->showNode(3, QString(), QStringLiteral("delta"));
        QVERIFY(EventWaits::until([&] {
            clock->advanceMilliseconds(1);
            return tree(*window)->rowCount() > 0 && window->findChild<QWebEngineView*>();
        }));
        QVERIFY(showsPage(*window, *clock, QStringLiteral("Delta page")));
        QVERIFY(field(*window)->isVisible());
        QCOMPARE(field(*window)->text(), QStringLiteral("delta"));
        QCOMPARE(searchBox(*window)->parentWidget(), window.get());
    }
};

LOREBOOK_TEST_MAIN_WITH(WindowNamesTest, PageEngine::prepare())
#include "tst_windownames.moc"
