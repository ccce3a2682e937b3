// Searching in the browser window: docking the field, running searches, the results list and
// the highlights of the page shown. A real window on a real release file, offscreen, with the
// real web view; time runs on a manual clock.
#include "BrowserWindowTesting.h"
#include "CategoryRows.h"
#include "Clock.h"
#include "EventWaits.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "PageEngine.h"
#include "ReleaseGenerator.h"
#include "SearchResultRows.h"
#include "SearchTexts.h"
#include "TesselColors.h"
#include "TesselMaterialIconsButton.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "windowMain.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

using namespace BrowserWindowTesting;
using AnimationTesting::runAnimations;
using WebViewTesting::evaluate;
using WidgetTesting::nearColour;

// Alpha (a long page) > Beta > Gamma, Alpha > Delta, Alpha > Epsilon (a long page), and a root
// without a page.
QString writeFixture(const QString& folder) {
    const QString path = folder + QStringLiteral("/Searchable.sqlite");
    const QByteArray filler = QByteArray("<p>Filler line.</p>\n").repeated(400);
    const std::vector<ReleaseRow> rows = {
        {1, std::nullopt, "Alpha",
         "<p id=\"alphatext\">Alpha page about markers</p>" + filler +
             "<h2 id=\"overview\">Overview</h2>" + filler,
         "{\"Overview\":{}}"},
        {2, 1, "Beta", "<p>Beta page, an alpha helper</p>"},
        {3, 2, "Gamma", "<p>Gamma page: alpha alpha</p>"},
        {4, 1, "Delta",
         "<p>Delta page on <code>as<span>yn</span>cio</code>, see "
         "<a href=\"lorebook:node/1\">its parent</a></p>"},
        {5, std::nullopt, "Empty", ""},
        // No "a" anywhere: the searches for "a" find the others only.
        {6, 1, "Epsilon",
         "<p>Epsilon text</p>" + filler + "<h2 id=\"deepest\">Deepest</h2><p>One needle.</p>" +
             filler},
    };
    writeReleaseRows(path, rows);
    return path;
}

QString highlighted(QWebEngineView* viewer) {
    return evaluate(viewer, QStringLiteral("Array.from(document.querySelectorAll("
                                           "'.text-bg-warning')).map(e => e.textContent)"
                                           ".join('|')"))
        .toString();
}

QString names(const ListBox& list) {
    QStringList shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown << CategoryRows::nodeOf(list.rowTag(row))->Name;
    return shown.join(QLatin1Char(' '));
}

} // namespace

class WindowSearchTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString release;
    std::unique_ptr<WindowFixture> fixture;

    std::unique_ptr<windowMain> loadedWindow() { return fixture->loadedWindow(release); }

    // Types into the search field as a user would, key by key.
    static void type(windowMain& window, const QString& text) {
        QTest::keyClicks(WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->fieldSearch(),
                         text);
    }
    static void pressEnter(windowMain& window) {
        QTest::keyClick(WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->fieldSearch(),
                        Qt::Key_Return);
    }

    static QRect breadcrumbInWindow(windowMain& window) {
        return {
            WidgetTesting::control<QLabel>(window, "labelBreadcrumb")->mapTo(&window, QPoint(0, 0)),
            WidgetTesting::control<QLabel>(window, "labelBreadcrumb")->size()};
    }

    // The field docked under the breadcrumb at its width, the panel moved down by the field's
    // height and still reaching the window's bottom edge.
    static void verifyDocked(windowMain& window) {
        const QRect breadcrumb = breadcrumbInWindow(window);
        QCOMPARE(WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->parentWidget(),
                 &window);
        QCOMPARE(WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->geometry(),
                 QRect(breadcrumb.left(), breadcrumb.bottom() + 1, breadcrumb.width(), 60));
        QVERIFY(WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->isFullWidth());
        QVERIFY(WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->isVisible());
        QCOMPARE(WidgetTesting::control<QStackedWidget>(window, "pages")->y(),
                 WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->geometry().bottom() +
                     1);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(window, "pages")->geometry().bottom(),
                 window.rect().bottom());
        QCOMPARE(WidgetTesting::control<ListBox>(window, "listSearchResults")->height(),
                 WidgetTesting::control<QStackedWidget>(window, "pages")->height());
        QCOMPARE(WidgetTesting::control<QWebEngineView>(window, "viewer")->height(),
                 WidgetTesting::control<QStackedWidget>(window, "pages")->height());
    }

    // Docks the field at once and shows the results of `query`; null when the release did not
    // load.
    std::unique_ptr<windowMain> searchedWindow(const QString& query) {
        fixture->desktop->reducedMotion = true;
        auto window = loadedWindow();
        if (window) {
            type(*window, query);
            pressEnter(*window);
        }
        fixture->desktop->reducedMotion = false;
        return window;
    }

    // Waits until the page shown marks a highlight that satisfies `marked`.
    [[nodiscard]] static bool waitForHighlights(windowMain& window,
                                                const std::function<bool(const QString&)>& marked) {
        // The page's own script marks the highlights once it has loaded.
        return EventWaits::until([&] { return marked(highlighted(viewer(window))); });
    }

    int resultRow(windowMain& window, const QString& name) {
        for (int row = 0;
             row < WidgetTesting::control<ListBox>(window, "listSearchResults")->rowCount(); ++row)
            if (CategoryRows::nodeOf(
                    WidgetTesting::control<ListBox>(window, "listSearchResults")->rowTag(row))
                    ->Name == name)
                return row;
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { release = writeFixture(folder.path()); }

    void init() {
        fixture = std::make_unique<WindowFixture>(QStringLiteral("com.tesselware.searchtest"));
    }

    void cleanup() { fixture.reset(); }

    void theFirstEnterDocksTheFieldWithTwoAnimations() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        type(*window, QStringLiteral("   "));
        pressEnter(*window);
        QCOMPARE(
            WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->parentWidget(),
            WidgetTesting::control<QStackedWidget>(*window, "pages")->widget(1)); // blank: ignored

        WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
            ->setSearchText(QStringLiteral("alpha"));
        const QPoint start = WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
                                 ->mapTo(window.get(), QPoint(0, 0));
        const int panelTop = WidgetTesting::control<QStackedWidget>(*window, "pages")->y();
        pressEnter(*window);
        QCOMPARE(WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->parentWidget(),
                 window.get());
        QCOMPARE(WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->pos(), start);
        const PanelSwitches switches(*window);
        QVERIFY(TesselAnimator::anyPlaying());

        // First the field slides up under the breadcrumb, keeping its width, while the panel
        // is still on its way down.
        const QRect breadcrumb = breadcrumbInWindow(*window);
        const int dockedTop = breadcrumb.bottom() + 1;
        QVERIFY(runAnimations(clock, [&] {
            return WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->y() == dockedTop;
        }));
        QCOMPARE(WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->width(), 650);
        QCOMPARE(WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->x(), start.x());
        QVERIFY(WidgetTesting::control<QStackedWidget>(*window, "pages")->y() > panelTop);
        QVERIFY(WidgetTesting::control<QStackedWidget>(*window, "pages")->y() < dockedTop + 60);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(),
                 1); // the search runs once the field is docked
        // An edit that leaves the query as it was, then Enter meanwhile: it starts no switch
        // that would pull the panel apart, and the search about to run answers it.
        QTest::keyClick(WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->fieldSearch(),
                        Qt::Key_Left);
        QVERIFY(WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->isChanged);
        pressEnter(*window);
        QVERIFY(!WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->isChanged);

        QVERIFY(runAnimations(clock));
        QCOMPARE(switches.count(), 0);
        verifyDocked(*window);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 3);
        // The breadcrumb names the search from the first one on, not "Home".
        QCOMPARE(BrowserWindowTesting::breadcrumb(*window), QStringLiteral("Search > 'alpha']"));
        QCOMPARE(names(*WidgetTesting::control<ListBox>(*window, "listSearchResults")),
                 QStringLiteral("Alpha Beta"));
        QVERIFY(!WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->isChanged);
        // So the next Enter, with nothing changed, does not run the search again.
        pressEnter(*window);
        QVERIFY(!TesselAnimator::anyPlaying());

        // The docked field and the panel under it keep their places as the window grows.
        window->resize(1300, 820);
        verifyDocked(*window);
    }

    void withReducedMotionTheFieldDocksAtOnce() {
        auto window = searchedWindow(QStringLiteral("alpha"));
        QVERIFY(window);
        QVERIFY(!TesselAnimator::anyPlaying());
        verifyDocked(*window);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 3);
        QCOMPARE(names(*WidgetTesting::control<ListBox>(*window, "listSearchResults")),
                 QStringLiteral("Alpha Beta"));
        QCOMPARE(BrowserWindowTesting::breadcrumb(*window), QStringLiteral("Search > 'alpha']"));
    }

    // A result found in a section further down opens there, as a result of another release
    // does, not at the top of its page.
    void aResultOpensAtItsMatch() {
        auto window = searchedWindow(QStringLiteral("needle"));
        QVERIFY(window);
        ManualClock clock;
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        QCOMPARE(names(*results), QStringLiteral("Epsilon"));
        results->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("One needle.")));
        QVERIFY(WebViewTesting::waitForScroll(viewer(*window), [](double y) { return y > 1000; }));
    }

    // The words of the pages go once the reader reads a result, and come back for the next
    // search: gathered as its query is typed.
    void wordsGoWhileAResultIsReadAndComeBackAsTheNextQueryIsTyped() {
        auto window = searchedWindow(QStringLiteral("alpha"));
        QVERIFY(window);
        ManualClock clock;
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        auto* tree = WidgetTesting::control<ListBox>(*window, "listCategories");
        const DocumentationObjectPtr beta =
            CategoryRows::nodeOf(results->rowTag(resultRow(*window, QStringLiteral("Beta"))));
        const std::vector<DocumentationObjectPtr> roots = {
            CategoryRows::nodeOf(tree->rowTag(rowNamed(*window, QStringLiteral("Alpha")))),
            CategoryRows::nodeOf(tree->rowTag(rowNamed(*window, QStringLiteral("Empty"))))};
        QVERIFY(beta->PageText);

        results->setSelectedRow(resultRow(*window, QStringLiteral("Beta")));
        QVERIFY(showsPage(*window, clock, QStringLiteral("Beta page")));
        QVERIFY(EventWaits::until([&] { return !beta->PageText; }));

        type(*window, QStringLiteral(",delta"));
        // The window started the gathering and holds it: the registry answers with it.
        const std::shared_ptr<SearchTexts::Gathering> gathering = SearchTexts::gatherAhead(roots);
        QVERIFY(gathering);
        QCOMPARE(gathering.use_count(), 2);
        pressEnter(*window);
        QVERIFY(runAnimations(clock));
        QCOMPARE(names(*results), QStringLiteral("Delta Alpha Beta"));
        QVERIFY(beta->PageText);
    }

    // After a second search, a row of the tree without a page shows the home panel with that
    // row's path, not the results.
    void aRowWithoutAPageAfterASearchShowsHome() {
        auto window = searchedWindow(QStringLiteral("alpha"));
        QVERIFY(window);
        ManualClock clock;
        ListBox* tree = WidgetTesting::control<ListBox>(*window, "listCategories");
        tree->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        type(*window, QStringLiteral(",beta"));
        pressEnter(*window);
        QVERIFY(runAnimations(clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelSearchResults));
        tree->setSelectedRow(rowNamed(*window, QStringLiteral("Empty")));
        QVERIFY(runAnimations(clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelHome));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Empty"));
    }

    void enterAgainSearchesOnlyAfterAnEdit() {
        auto window = searchedWindow(QStringLiteral("alpha"));
        QVERIFY(window);
        ManualClock clock;
        pressEnter(*window);
        QVERIFY(!TesselAnimator::anyPlaying());
        QCOMPARE(names(*WidgetTesting::control<ListBox>(*window, "listSearchResults")),
                 QStringLiteral("Alpha Beta"));

        // Typing while the results show waits for Enter, however long it takes.
        type(*window, QStringLiteral(",delta"));
        clock.advanceMilliseconds(5000);
        QVERIFY(!TesselAnimator::anyPlaying());
        QCOMPARE(names(*WidgetTesting::control<ListBox>(*window, "listSearchResults")),
                 QStringLiteral("Alpha Beta"));

        const PanelSwitches switches(*window);
        pressEnter(*window);
        QVERIFY(TesselAnimator::anyPlaying());
        QVERIFY(runAnimations(clock));
        // One animated switch.
        QCOMPARE(switches.count(), 1);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 3);
        QCOMPARE(names(*WidgetTesting::control<ListBox>(*window, "listSearchResults")),
                 QStringLiteral("Delta Alpha Beta"));
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelBreadcrumb")->text(),
                 QStringLiteral("Search > 'alpha,delta']"));
        verifyDocked(*window);
    }

    // The first search reads the words of the pages from the file: when the file has gone
    // since the release opened, one row says so, in the user's words, and no row is shown
    // that the search could not check.
    void aReleaseGoneBeforeItsFirstSearchSaysSo() {
        const QString gone = folder.filePath(QStringLiteral("Gone.sqlite"));
        QVERIFY(QFile::copy(release, gone));
        fixture->desktop->reducedMotion = true;
        auto window = fixture->loadedWindow(gone);
        QVERIFY(window);
        QVERIFY(QFile::remove(gone));
        type(*window, QStringLiteral("alpha"));
        pressEnter(*window);
        const ListBox& list = *WidgetTesting::control<ListBox>(*window, "listSearchResults");
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(!CategoryRows::nodeOf(list.rowTag(0)));
        const auto origin = list.cellTag(0, 0).value<ResultOrigin>();
        QCOMPARE(origin.releaseName, QStringLiteral("Gone"));
        QVERIFY2(origin.skippedReason.contains(QStringLiteral("has been removed")),
                 qPrintable(origin.skippedReason));
    }

    void choosingAResultOpensItsNodeThroughOneSwitch() {
        auto window = searchedWindow(QStringLiteral("beta"));
        QVERIFY(window);
        ManualClock clock;
        ListBox* tree = WidgetTesting::control<ListBox>(*window, "listCategories");
        QVERIFY(!tree->isExpanded(0));
        QCOMPARE(names(*WidgetTesting::control<ListBox>(*window, "listSearchResults")),
                 QStringLiteral("Beta"));

        for (int round = 0; round < 2; ++round) {
            WidgetTesting::control<ListBox>(*window, "listSearchResults")->setSelectedRow(0);
            // Its ancestors open and its row is selected without the tree starting a second
            // navigation: one switch is queued.
            QVERIFY(tree->isExpanded(0));
            QCOMPARE(tree->cellText(tree->selectedRow(), 0), QStringLiteral("Beta"));
            const PanelSwitches switches(*window);
            QVERIFY(runAnimations(clock));
            QCOMPARE(switches.count(), 1);
            QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 2);
            QCOMPARE(tree->cellText(tree->selectedRow(), 0), QStringLiteral("Beta"));
            QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelBreadcrumb")->text(),
                     QStringLiteral("Home > Alpha > Beta"));
            verifyDocked(*window);

            // Back to the results: the same query, but they are not showing.
            pressEnter(*window);
            QVERIFY(runAnimations(clock));
            QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 3);
            QCOMPARE(WidgetTesting::control<ListBox>(*window, "listSearchResults")->selectedRow(),
                     -1);
            // Choosing the page shown before animates again (second round).
        }
    }

    // The page shown last is still loaded behind the results; choosing one of its sections
    // shows it there.
    void aSectionOfThePageShownLastOpensFromTheResults() {
        auto window = searchedWindow(QStringLiteral("alpha"));
        QVERIFY(window);
        ManualClock clock;
        WidgetTesting::control<ListBox>(*window, "listSearchResults")
            ->setSelectedRow(resultRow(*window, QStringLiteral("Alpha")));
        QVERIFY(runAnimations(clock));
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 2);
        QVERIFY(waitForHighlights(*window, [](const QString& marked) {
            return marked.contains(QLatin1String("Alpha"));
        }));
        pressEnter(*window); // back to the results
        QVERIFY(runAnimations(clock));
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 3);

        ListBox* tree = WidgetTesting::control<ListBox>(*window, "listCategories");
        tree->setExpanded(0, true);
        int overview = -1;
        for (int row = 0; row < tree->rowCount() && overview < 0; ++row)
            if (tree->cellText(row, 0) == QLatin1String("Overview"))
                overview = row;
        QVERIFY(overview > 0);
        tree->setSelectedRow(overview);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 2);
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelBreadcrumb")->text(),
                 QStringLiteral("Home > Alpha"));
        QVERIFY(
            !WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint")->isHidden());
        QVERIFY(WebViewTesting::waitForScroll(viewer(*window), [](double y) { return y > 1000; }));
    }

    void typingWhileAPageShowsRefreshesItsHighlights() {
        auto window = searchedWindow(QStringLiteral("alpha"));
        QVERIFY(window);
        ManualClock clock;
        WidgetTesting::control<ListBox>(*window, "listSearchResults")
            ->setSelectedRow(resultRow(*window, QStringLiteral("Alpha")));
        QVERIFY(runAnimations(clock));
        QVERIFY(waitForHighlights(*window, [](const QString& marked) {
            return marked.contains(QLatin1String("Alpha"));
        }));
        QVERIFY(
            evaluate(viewer(*window), QStringLiteral("window.scrollTo(0, 1500); window.scrollY"))
                .toDouble() > 1000);

        QFile page(viewer(*window)->url().toLocalFile());
        auto pageText = [&] {
            page.open(QIODevice::ReadOnly);
            const QByteArray text = page.readAll();
            page.close();
            return text;
        };
        type(*window, QStringLiteral(",Fill"));
        clock.advanceMilliseconds(500);
        type(*window, QStringLiteral("er"));
        clock.advanceMilliseconds(749); // 1249 ms after the first key, 749 after the last
        QVERIFY(!pageText().contains("Filler\""));
        clock.advanceMilliseconds(1);
        QVERIFY(pageText().contains("\"alpha\",\"Filler\""));
        // The same page again, at once, not through a switch.
        QVERIFY(!TesselAnimator::anyPlaying());
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 2);
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        QVERIFY(waitForHighlights(*window, [](const QString& marked) {
            return marked.contains(QLatin1String("Filler"));
        }));
        QVERIFY(highlighted(viewer(*window)).contains(QLatin1String("Alpha")));
        QVERIFY(evaluate(viewer(*window), QStringLiteral("window.scrollY")).toDouble() > 1000);
    }

    // A word split by markup is found as the reader reads it, and marked there across the
    // elements that split it.
    void aWordSplitByMarkupIsFoundAndMarked() {
        auto window = searchedWindow(QStringLiteral("asyncio"));
        QVERIFY(window);
        ManualClock clock;
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        QCOMPARE(names(*results), QStringLiteral("Delta"));
        results->setSelectedRow(0);
        QVERIFY(runAnimations(clock));
        QVERIFY(waitForHighlights(*window, [](QString marked) {
            return marked.remove(QLatin1Char('|')) == QLatin1String("asyncio");
        }));
        // The highlight adds no room of its own: the word in code reads as it did.
        QCOMPARE(evaluate(viewer(*window),
                          QStringLiteral("Array.from(document.querySelectorAll('.text-bg-warning'))"
                                         ".map(e => getComputedStyle(e).paddingLeft + ' ' + "
                                         "getComputedStyle(e).paddingRight).join('|')")),
                 QStringLiteral("0px 0px|0px 0px|0px 0px"));
    }

    void resultRowsArePaintedInBothModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<quint32>("even");
        QTest::addColumn<quint32>("odd");
        QTest::addColumn<quint32>("name");
        QTest::addColumn<quint32>("parent");
        QTest::newRow("light") << "Light" << 0xFFFFFFu << 0xEEEEEEu << 0x000000u << 0x555555u;
        QTest::newRow("dark") << "Dark" << 0x333333u << 0x222222u << 0xFFFFFFu << 0xBBBBBBu;
    }

    void resultRowsArePaintedInBothModes() {
        QFETCH(QString, mode);
        QFETCH(quint32, even);
        QFETCH(quint32, odd);
        QFETCH(quint32, name);
        QFETCH(quint32, parent);
        fixture->settings->setValue(QStringLiteral("colorMode"), mode);
        auto window = searchedWindow(QStringLiteral("a"));
        QVERIFY(window);
        ManualClock clock; // the switch that choosing a row starts waits
        ListBox* list = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        QCOMPARE(names(*list), QStringLiteral("Alpha Beta Delta"));
        list->setSelectedRow(2);

        const QImage image = list->viewport()->grab().toImage();
        const int h = 50;
        QCOMPARE(list->rowHeight(0), h);
        const QColor selected = TesselColors::Darken(TesselColors::fromHex(0x3489DB), 20);
        auto background = [&](int row) { return image.pixelColor(image.width() - 6, row * h + 3); };
        QVERIFY2(nearColour(background(0), QColor::fromRgb(even)),
                 qPrintable(background(0).name()));
        QVERIFY(nearColour(background(1), QColor::fromRgb(odd)));
        QVERIFY2(nearColour(background(2), selected), qPrintable(background(2).name()));
        // The bands go on below the last row.
        QVERIFY(nearColour(background(3), QColor::fromRgb(odd)));
        QVERIFY(nearColour(background(4), QColor::fromRgb(even)));

        // How much of a colour a part of a row holds.
        auto ink = [&](int row, QRect area, const QColor& colour) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    count += nearColour(image.pixelColor(x, row * h + y), colour, 40);
            return count;
        };
        // Alpha is a root: one line. Beta and Delta add "in Alpha".
        const QRect nameLine(4, 2, 150, 20);
        const QRect parentLine(14, 28, 150, 20);
        const QColor white(Qt::white);
        for (int row : {0, 1}) {
            const auto node = CategoryRows::nodeOf(list->rowTag(row));
            QVERIFY2(ink(row, nameLine, QColor::fromRgb(name)) > 20, qPrintable(node->Name));
            const bool hasParent = node->Name != QLatin1String("Alpha");
            QCOMPARE(ink(row, parentLine, QColor::fromRgb(parent)) > 10, hasParent);
        }
        // The selected row writes both lines in white.
        QVERIFY(ink(2, nameLine, white) > 20);
        QVERIFY(ink(2, parentLine, white) > 10);
    }
};

LOREBOOK_TEST_MAIN_WITH(WindowSearchTest, PageEngine::prepare())
#include "tst_windowsearch.moc"
