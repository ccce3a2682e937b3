// Searching every release from a browser window: the scope switch, one ranked list of rows
// from three releases (and one line for a damaged one), a row of another release opening in
// that release's window at the section it was found in, and what an empty result says in
// either colour mode. Real windows on real release files, offscreen, with the real web view.
#include "BrowserWindowTesting.h"
#include "CategoryRows.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "PageEngine.h"
#include "ReleaseGenerator.h"
#include "ResultsNotice.h"
#include "SearchResultRows.h"
#include "SearchScopeSwitch.h"
#include "TesselMaterialIconsButton.h"
#include "TestMain.h"
#include "WidgetTesting.h"
#include "windowMain.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <map>
#include <memory>

namespace {

using WebViewTesting::evaluate;

const QByteArray filler = QByteArray("<p>Filler line.</p>\n").repeated(300);

// "Release:Name" per row, the release's name only for rows of other releases; "skipped:Name"
// for a release left out.
QStringList rowsOf(const ListBox& list) {
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        const auto origin = list.cellTag(row, 0).value<ResultOrigin>();
        if (const DocumentationObjectPtr node = CategoryRows::nodeOf(list.rowTag(row)))
            rows << origin.releaseName + QLatin1Char(':') + node->Name;
        else
            rows << QStringLiteral("skipped:") + origin.releaseName;
    }
    return rows;
}

int rowNamed(const ListBox& list, const QString& name) {
    for (int row = 0; row < list.rowCount(); ++row)
        if (const DocumentationObjectPtr node = CategoryRows::nodeOf(list.rowTag(row));
            node && node->Name == name)
            return row;
    return -1;
}

// How many of the image's pixels are near the colour.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 40) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += WidgetTesting::nearColour(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

} // namespace

class WindowSearchAllTest : public QObject {
    Q_OBJECT

    QTemporaryDir versions;
    std::unique_ptr<BrowserWindowTesting::WindowFixture> fixture;
    // The windows the rows of other releases opened, as the application would keep them.
    std::map<QString, std::unique_ptr<windowMain>> opened;

    QString release(const char* name) const {
        return versions.filePath(QString::fromLatin1(name) + QStringLiteral(".sqlite"));
    }

    std::unique_ptr<windowMain> searchingWindow() {
        fixture->desktop->reducedMotion = true;
        auto window = fixture->loadedWindow(release("Alpha"));
        if (!window)
            return nullptr;
        window->setReleasesFolder(versions.path());
        window->setOpenReleasePage(
            [this](const QString& file, qint64 id, const QString& anchor, const QString& query) {
                std::unique_ptr<windowMain>& shown = opened[file];
                if (!shown)
                    shown = fixture->openWindow(file);
                shown->showNode(id, anchor, query);
            });
        return window;
    }

    static void search(windowMain& window, const QString& query) {
        auto* field = WidgetTesting::control<HomeSearch>(window, "HomeSearch1")->fieldSearch();
        // Typed as a paste would put it: the test's keyboard knows no typographic quotes.
        field->setText(query);
        QTest::keyClick(field, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase() {
        writeReleaseRows(release("Alpha"), {{1, std::nullopt, "Keyframe keyframe", ""},
                                            {2, 1, "Timing", "<p>one keyframe</p>"}});
        writeReleaseRows(
            release("Beta"),
            {{1, std::nullopt, "Animation", ""},
             {2, 1, "Keyframes", "<p>Its name says it.</p>"},
             {3, 1, "Easing",
              "<h2 id=\"intro\">Intro</h2>" + filler +
                  "<h2 id=\"curves\">Curves</h2><p>a keyframe, then a keyframe</p>" + filler}});
        writeReleaseRows(release("Gamma"),
                         {{1, std::nullopt, "Guide", ""},
                          {2, 1, "Start", QByteArray("<p>keyframe</p>").repeated(5)}});
        QFile damaged(release("Damaged"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("no database at all ").repeated(200));
    }

    void init() {
        fixture = std::make_unique<BrowserWindowTesting::WindowFixture>(
            QStringLiteral("com.tesselware.searchalltest"));
    }

    void cleanup() {
        opened.clear();
        fixture.reset();
    }

    void oneQueryFindsEveryReleaseAndOpensAnotherReleasesPageInItsWindow() {
        auto window = searchingWindow();
        QVERIFY(window);
        auto* scope = WidgetTesting::control<SearchScopeSwitch>(*window, "switchSearchScope");
        QVERIFY(!scope->isAllReleases()); // this release, until the reader chooses

        // The switch is the next stop after the field, and the keyboard turns it.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* field = WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->fieldSearch();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), scope);
        QTest::keyClick(scope, Qt::Key_Right);
        QVERIFY(scope->isAllReleases());
        QCOMPARE(fixture->settings->Value(QStringLiteral("windowMain.searchScope")).toString(),
                 QStringLiteral("all"));
        QVERIFY(!scope->accessibleName().isEmpty());

        // Return on the switch searches, as in the field.
        field->setText(QStringLiteral("keyframe"));
        QTest::keyClick(scope, Qt::Key_Return);
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 3);
        QCOMPARE(rowsOf(*results),
                 (QStringList{QStringLiteral("Alpha:Keyframe keyframe"),
                              QStringLiteral("Beta:Keyframes"), QStringLiteral("Gamma:Start"),
                              QStringLiteral("Beta:Easing"), QStringLiteral("Alpha:Timing"),
                              QStringLiteral("skipped:Damaged")}));
        const int easing = rowNamed(*results, QStringLiteral("Easing"));
        QCOMPARE(SearchResultRows::parentLine(
                     *CategoryRows::nodeOf(results->rowTag(easing)),
                     results->cellTag(easing, 0).value<ResultOrigin>().releaseName),
                 QStringLiteral("in Animation \u00B7 Beta"));

        // Switching back searches this release again, at once.
        QTest::keyClick(scope, Qt::Key_Left);
        QCOMPARE(rowsOf(*results).size(), 2);
        QTest::keyClick(scope, Qt::Key_Space);
        QCOMPARE(rowsOf(*results).size(), 6);

        // Moving through the rows opens nothing; Return opens the row chosen in that release's
        // window, at the section it was found in; this window stays on its results.
        results->setSelectedRow(rowNamed(*results, QStringLiteral("Keyframes")));
        results->setSelectedRow(easing);
        QVERIFY(opened.empty());
        QTest::keyClick(results, Qt::Key_Return);
        QCOMPARE(opened.size(), std::size_t(1));
        windowMain& beta = *opened.at(release("Beta"));
        QVERIFY(EventWaits::until([&] {
            return BrowserWindowTesting::selectedRowText(beta) == QStringLiteral("Easing") &&
                   BrowserWindowTesting::pages(beta)->currentIndex() == windowMain::PanelViewer &&
                   beta.findChild<QWebEngineView*>(QStringLiteral("viewer"));
        }));
        QWebEngineView* viewer = BrowserWindowTesting::viewer(beta);
        QVERIFY(WebViewTesting::waitForText(viewer, QStringLiteral("Curves")));
        QVERIFY(WebViewTesting::waitForScroll(viewer, [&](double y) {
            const double top =
                evaluate(viewer, QStringLiteral("document.getElementById('curves')"
                                                "?.getBoundingClientRect().top ?? -1e9"))
                    .toDouble();
            return y > 100 && top > -5 && top < 60;
        }));
        // With the terms highlighted, as a result of the window's own search shows them.
        const auto highlights = [&] {
            return evaluate(viewer,
                            QStringLiteral("document.querySelectorAll('.text-bg-warning').length"))
                .toInt();
        };
        QVERIFY(EventWaits::untilSignalled(viewer, &QWebEngineView::loadFinished,
                                           [&] { return highlights() == 2; }));
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 3);
        // The choice holds for the release's window too.
        QVERIFY(
            WidgetTesting::control<SearchScopeSwitch>(beta, "switchSearchScope")->isAllReleases());

        // A click opens the row clicked; a row of a release left out opens nothing.
        const auto click = [&](int row) {
            QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                              results->visualRect(results->model()->index(row, 0)).center());
        };
        click(results->rowCount() - 1);
        QCOMPARE(opened.size(), std::size_t(1));
        click(rowNamed(*results, QStringLiteral("Start")));
        QCOMPARE(opened.size(), std::size_t(2));
        QVERIFY(opened.contains(release("Gamma")));

        // Chosen in one window, the scope is taken up by another as it comes to the front.
        QTest::keyClick(WidgetTesting::control<SearchScopeSwitch>(beta, "switchSearchScope"),
                        Qt::Key_Left);
        QVERIFY(scope->isAllReleases());
        QEvent activated(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activated);
        QVERIFY(!scope->isAllReleases());
        QCOMPARE(rowsOf(*results).size(), 2);
    }

    void anEmptyResultSaysSoInTheColourModesTextColour() {
        auto window = searchingWindow();
        QVERIFY(window);
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        auto* notice = WidgetTesting::control<ResultsNotice>(*window, "noticeSearchResults");
        search(*window, QStringLiteral("zzq \u201Cquoted\u201D"));
        QCOMPARE(results->rowCount(), 0);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(),
                 QStringLiteral("No results for \u201Czzq \u201Cquoted\u201D\u201D"));
        QVERIFY(pixelsNear(results->viewport()->grab().toImage(), QColor(0, 0, 1)) > 20);

        fixture->desktop->menuChoice = QStringLiteral("Dark");
        Q_EMIT WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonSettings")
            ->Pressed();
        const QImage dark = results->viewport()->grab().toImage();
        QVERIFY(pixelsNear(dark, QColor(0xFF, 0xFF, 0xFE)) > 20);
        // The dark bands are the darkest of it: no light mode's black text is left.
        QCOMPARE(pixelsNear(dark, QColor(0, 0, 1), 12), 0);

        // Later searches run once the panel has switched.
        search(*window, QStringLiteral("keyframe"));
        QVERIFY(EventWaits::until([&] { return results->rowCount() > 0; }));
        QVERIFY(!notice->isVisible());
    }
};

LOREBOOK_TEST_MAIN_WITH(WindowSearchAllTest, PageEngine::prepare())
#include "tst_windowsearchall.moc"
