// Tabs on a real window with the real web view: the keys, links and rows opened behind, each
// tab's own page, history and place, and the tabs coming back when the release opens again.
// Driven by keys and the mouse, as a reader does; controls are found by their names.
#include "BrowserWindowTesting.h"
#include "Clock.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "PageEngine.h"
#include "ReadingPlaces.h"
#include "ReleaseGenerator.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "windowMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QWebEngineView>

#include <memory>

namespace {

using namespace BrowserWindowTesting;
using AnimationTesting::runAnimations;
using WebViewTesting::evaluate;

const QByteArray Filler = QByteArray("<p>Filler line.</p>\n").repeated(200);

// Alpha > Beta > Gamma and a root Delta. Alpha's page links to Gamma and to Beta's section.
std::vector<ReleaseRow> releaseRows() {
    return {
        {1, std::nullopt, "Alpha",
         "<p>Alpha page</p><p><a id=\"toGamma\" href=\"lorebook:node/3\">gamma</a> "
         "<a id=\"toUsage\" href=\"lorebook:node/2#usage\">usage</a></p>" +
             Filler,
         ""},
        {2, 1, "Beta", "<p>Beta page</p>" + Filler + "<h2 id=\"usage\">Usage</h2>" + Filler,
         "{\"Usage\":{}}"},
        {3, 2, "Gamma", "<p>Gamma page</p>" + Filler, ""},
        {4, std::nullopt, "Delta", "<p>Delta page</p>" + Filler, ""},
    };
}

QTabBar* tabBar(const windowMain& window) {
    return WidgetTesting::control<QTabBar>(window, "tabBar");
}

QStringList tabTitles(const windowMain& window) {
    QStringList titles;
    for (int index = 0; index < tabBar(window)->count(); ++index)
        titles << tabBar(window)->tabText(index);
    return titles;
}

} // namespace

class WindowTabsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString release;
    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<ManualClock> clock;

    std::unique_ptr<windowMain> loadedWindow() {
        auto window = fixture->loadedWindow(release, clock.get());
        if (!window)
            return nullptr;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("the window did not become active");
            return nullptr;
        }
        return window;
    }

    [[nodiscard]] bool showsPage(windowMain& window, const char* text) {
        return BrowserWindowTesting::showsPage(window, *clock, QLatin1String(text));
    }

    [[nodiscard]] bool showsHome(windowMain& window) {
        return runAnimations(*clock) && pages(window)->currentIndex() == windowMain::PanelHome &&
               panelOpen(window);
    }

    // A key as the window's focused widget receives it, shortcuts first.
    static void key(windowMain& window, Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, code, modifiers);
    }

    static void clickRow(windowMain& window, const QString& name,
                         Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = {}) {
        ListBox* list = tree(window);
        const QRect cell = list->visualRect(list->model()->index(rowNamed(window, name), 0));
        QTest::mouseClick(list->viewport(), button, modifiers, cell.center());
    }

    // Alpha shown from the tree.
    std::unique_ptr<windowMain> windowOnAlpha() {
        auto window = loadedWindow();
        if (!window)
            return nullptr;
        clickRow(*window, QStringLiteral("Alpha"));
        if (!showsPage(*window, "Alpha page"))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void initTestCase() {
        release = folder.filePath(QStringLiteral("Guide.v1.sqlite"));
        writeReleaseRows(release, releaseRows());
    }

    void init() {
        fixture = std::make_unique<WindowFixture>(QStringLiteral("com.tesselware.tabstest"));
        clock = std::make_unique<ManualClock>();
    }

    void cleanup() {
        clock.reset();
        fixture.reset();
    }

    // Ctrl+T opens a tab at home in front, the keys go round the tabs, Ctrl+W closes them and
    // the window with the last one; with one tab the bar is gone and the page has its room.
    void keysOpenSwitchAndCloseTabs() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        const QRect oneTabPanel = pages(*window)->geometry();
        QVERIFY(!tabBar(*window)->isVisible());

        key(*window, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(showsHome(*window));
        QVERIFY(tabBar(*window)->isVisible());
        QCOMPARE(tabTitles(*window),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Home")}));
        QCOMPARE(tabBar(*window)->currentIndex(), 1);
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home"));
        QCOMPARE(tree(*window)->selectedRow(), -1);
        QVERIFY(pages(*window)->y() >= oneTabPanel.y() + tabBar(*window)->height());
        clickRow(*window, QStringLiteral("Delta"));
        QVERIFY(showsPage(*window, "Delta page"));

        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* page;
        } switches[] = {
            {Qt::Key_PageUp, Qt::ControlModifier, "Alpha page"},
            {Qt::Key_Tab, Qt::ControlModifier, "Delta page"},
            {Qt::Key_Tab, Qt::ControlModifier, "Alpha page"}, // round from the last to the first
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "Delta page"},
            {Qt::Key_PageDown, Qt::ControlModifier, "Alpha page"},
        };
        for (const auto& each : switches) {
            key(*window, each.key, each.modifiers);
            QVERIFY2(showsPage(*window, each.page), each.page);
            // The tree and the header follow the tab in front.
            QCOMPARE(selectedRowText(*window), QString::fromLatin1(each.page).section(u' ', 0, 0));
        }
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));

        key(*window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(showsPage(*window, "Delta page"));
        QVERIFY(window->isVisible());
        QVERIFY(!tabBar(*window)->isVisible());
        QCOMPARE(pages(*window)->geometry(), oneTabPanel);
        key(*window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!window->isVisible());
    }

    // A tab dragged along the bar takes its place in the window's order: the keys go round in
    // the new order, the bar's tab in front is the one shown, and the order is the one stored.
    // A middle click on a tab closes it, the one in front staying in front.
    void tabsMoveAlongTheBarAndAMiddleClickClosesOne() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        key(*window, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(showsHome(*window));
        clickRow(*window, QStringLiteral("Delta"));
        QVERIFY(showsPage(*window, "Delta page"));
        key(*window, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(showsHome(*window));
        QCOMPARE(tabTitles(*window), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Delta"),
                                                  QStringLiteral("Home")}));

        tabBar(*window)->moveTab(0, 2); // as a drag does
        QCOMPARE(tabTitles(*window), (QStringList{QStringLiteral("Delta"), QStringLiteral("Home"),
                                                  QStringLiteral("Alpha")}));
        QCOMPARE(tabBar(*window)->currentIndex(), 1);
        QVERIFY(showsHome(*window));
        key(*window, Qt::Key_PageDown, Qt::ControlModifier);
        QVERIFY(showsPage(*window, "Alpha page"));
        QCOMPARE(tabBar(*window)->tabText(tabBar(*window)->currentIndex()),
                 QStringLiteral("Alpha"));
        const auto stored = ReadingPlaces::loadTabs(*fixture->settings, release);
        QVERIFY(stored);
        QCOMPARE(stored->places.size(), size_t(3));
        QCOMPARE(stored->places[0].node, 4);
        QCOMPARE(stored->places[2].node, 1);
        QCOMPARE(stored->current, 2);

        const auto middleClickTab = [&](int index) {
            QTest::mouseClick(tabBar(*window), Qt::MiddleButton, {},
                              tabBar(*window)->tabRect(index).center());
        };
        middleClickTab(0);
        QCOMPARE(tabTitles(*window),
                 (QStringList{QStringLiteral("Home"), QStringLiteral("Alpha")}));
        QCOMPARE(tabBar(*window)->currentIndex(), 1);
        QVERIFY(showsPage(*window, "Alpha page"));
        middleClickTab(0);
        QVERIFY(!tabBar(*window)->isVisible());
        QVERIFY(window->isVisible());
        QVERIFY(showsPage(*window, "Alpha page"));
    }

    // A middle click or Ctrl+click on a link, or on a row of the tree, opens its page in a tab
    // behind, in turn after the tab in front; the tab in front stays as it was. The bar that
    // comes with the second tab moves neither a row of the tree nor the text of the page from
    // under the pointer.
    void linksAndRowsOpenBehind() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        QVERIFY(WebViewTesting::scrollTo(viewer(*window), 40));
        PanelSwitches switches(*window);
        const auto rowPlace = [&](const QString& name) {
            ListBox* list = tree(*window);
            const QRect cell = list->visualRect(list->model()->index(rowNamed(*window, name), 0));
            return list->viewport()->mapTo(window.get(), cell.topLeft());
        };
        const auto pageTextTop = [&] {
            return viewer(*window)->mapTo(window.get(), QPoint(0, 0)).y() -
                   WebViewTesting::scrollY(viewer(*window)) * viewer(*window)->zoomFactor();
        };
        const QPoint deltaRow = rowPlace(QStringLiteral("Delta"));
        const double textTop = pageTextTop();

        QVERIFY(WebViewTesting::clickElement(viewer(*window), QStringLiteral("toGamma"),
                                             Qt::MiddleButton));
        QVERIFY(EventWaits::until([&] { return tabBar(*window)->count() == 2; }));
        QVERIFY(tabBar(*window)->isVisible());
        QCOMPARE(rowPlace(QStringLiteral("Delta")), deltaRow);
        QVERIFY(WebViewTesting::waitForScroll(
            viewer(*window), [&](double) { return qAbs(pageTextTop() - textTop) < 2; }));
        QVERIFY(WebViewTesting::scrollTo(viewer(*window), 40));
        QVERIFY(WebViewTesting::clickElement(viewer(*window), QStringLiteral("toUsage"),
                                             Qt::LeftButton, Qt::ControlModifier));
        QVERIFY(EventWaits::until([&] { return tabBar(*window)->count() == 3; }));
        clickRow(*window, QStringLiteral("Delta"), Qt::MiddleButton);
        clickRow(*window, QStringLiteral("Alpha"), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(tabTitles(*window), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma"),
                                                  QStringLiteral("Beta"), QStringLiteral("Delta"),
                                                  QStringLiteral("Alpha")}));

        QCOMPARE(tabBar(*window)->currentIndex(), 0);
        QVERIFY(showsPage(*window, "Alpha page"));
        QCOMPARE(switches.count(), 0);
        QCOMPARE(selectedRowText(*window), QStringLiteral("Alpha"));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        QVERIFY(WebViewTesting::waitForScrollTo(viewer(*window), 40));

        // The tab opened from the link to a section shows it there, with a history of its own.
        tabBar(*window)->setCurrentIndex(2);
        QVERIFY(showsPage(*window, "Beta page"));
        QVERIFY(WebViewTesting::waitForScroll(viewer(*window), [&](double) {
            return qAbs(
                       evaluate(viewer(*window),
                                QStringLiteral(
                                    "document.getElementById('usage').getBoundingClientRect().top"))
                           .toDouble()) < 2;
        }));
        QVERIFY(!WidgetTesting::control<QWidget>(*window, "buttonBack")->isEnabled());
    }

    // The page's own menu offers a link to another page in a new tab, behind.
    void thePagesMenuOpensALinkInANewTab() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        fixture->desktop->menuChoice = QStringLiteral("Open Link in New Tab");
        QVERIFY(WebViewTesting::clickElement(viewer(*window), QStringLiteral("toGamma"),
                                             Qt::RightButton));
        QVERIFY(EventWaits::until([&] { return tabBar(*window)->count() == 2; }));
        QCOMPARE(fixture->desktop->menus.last().first().caption,
                 QStringLiteral("Open Link in New Tab"));
        QCOMPARE(tabTitles(*window),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
        QCOMPARE(tabBar(*window)->currentIndex(), 0);

        // Off a link the menu has no such item.
        QVERIFY(WebViewTesting::scrollTo(viewer(*window), 300));
        const qsizetype before = fixture->desktop->menus.size();
        QTest::mouseClick(viewer(*window)->focusProxy(), Qt::RightButton, {}, QPoint(200, 300));
        QVERIFY(EventWaits::until([&] { return fixture->desktop->menus.size() > before; }));
        QCOMPARE(fixture->desktop->menus.last().first().caption, QStringLiteral("Copy"));
    }

    // Each tab keeps its page, its place on it and its history while another is in front.
    void eachTabKeepsItsPageAndHistory() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        auto* back = WidgetTesting::control<QWidget>(*window, "buttonBack");
        clickRow(*window, QStringLiteral("Delta"));
        QVERIFY(showsPage(*window, "Delta page"));
        QVERIFY(WebViewTesting::scrollTo(viewer(*window), 500));

        key(*window, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(showsHome(*window));
        QVERIFY(!back->isEnabled());
        clickRow(*window, QStringLiteral("Alpha"));
        QVERIFY(showsPage(*window, "Alpha page"));
        QVERIFY(back->isEnabled());

        key(*window, Qt::Key_PageUp, Qt::ControlModifier);
        QVERIFY(showsPage(*window, "Delta page"));
        QVERIFY(WebViewTesting::waitForScrollTo(viewer(*window), 500));
        // Back goes through this tab's own history: Alpha, then home.
        key(*window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(showsPage(*window, "Alpha page"));
        key(*window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(showsHome(*window));
        QVERIFY(!back->isEnabled());

        key(*window, Qt::Key_PageDown, Qt::ControlModifier);
        QVERIFY(showsPage(*window, "Alpha page"));
        key(*window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(showsHome(*window));
    }

    // Each tab has its own search: its query, and its results when it was left on them.
    void eachTabKeepsItsSearch() {
        // The field docks at once.
        fixture->desktop->reducedMotion = true;
        auto window = loadedWindow();
        QVERIFY(window);
        auto* search = WidgetTesting::control<HomeSearch>(*window, "HomeSearch1");
        QTest::keyClicks(search->fieldSearch(), QStringLiteral("beta"));
        QTest::keyClick(search->fieldSearch(), Qt::Key_Return);
        QVERIFY(runAnimations(*clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelSearchResults));
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        QVERIFY(results->rowCount() > 0);

        key(*window, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(showsHome(*window));
        QCOMPARE(search->SearchText(), QString());
        QTest::keyClicks(search->fieldSearch(), QStringLiteral("delta"));

        key(*window, Qt::Key_PageUp, Qt::ControlModifier);
        QVERIFY(runAnimations(*clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelSearchResults));
        QCOMPARE(search->SearchText(), QStringLiteral("beta"));
        QVERIFY(breadcrumb(*window).contains(QLatin1String("beta")));
        QVERIFY(results->rowCount() > 0);
        key(*window, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(search->SearchText(), QStringLiteral("delta"));
    }

    // The tabs a release was left with come back when it opens again, the same one in front.
    void tabsComeBackWhenTheReleaseOpensAgain() {
        {
            auto window = windowOnAlpha();
            QVERIFY(window);
            QVERIFY(WebViewTesting::clickElement(viewer(*window), QStringLiteral("toGamma"),
                                                 Qt::MiddleButton));
            QVERIFY(EventWaits::until([&] { return tabBar(*window)->count() == 2; }));
            key(*window, Qt::Key_T, Qt::ControlModifier);
            QVERIFY(showsHome(*window));
            window->close();
        }
        auto window = loadedWindow();
        QVERIFY(window);
        QVERIFY(showsHome(*window));
        QVERIFY(tabBar(*window)->isVisible());
        QCOMPARE(tabTitles(*window), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma"),
                                                  QStringLiteral("Home")}));
        QCOMPARE(tabBar(*window)->currentIndex(), 2);
        key(*window, Qt::Key_PageUp, Qt::ControlModifier);
        QVERIFY(showsPage(*window, "Gamma page"));
        QCOMPARE(selectedRowText(*window), QStringLiteral("Gamma"));

        // Down to one tab, the release is stored as one place again.
        key(*window, Qt::Key_W, Qt::ControlModifier);
        key(*window, Qt::Key_W, Qt::ControlModifier);
        const auto tabs = ReadingPlaces::loadTabs(*fixture->settings, release);
        QVERIFY(tabs);
        QCOMPARE(tabs->places.size(), size_t(1));
        QCOMPARE(tabs->places[0].node, 1);
    }
};

LOREBOOK_TEST_MAIN_WITH(WindowTabsTest, PageEngine::prepare())

#include "tst_windowtabs.moc"
