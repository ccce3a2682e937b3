// Reading comfort on a real window with the real web view: links between pages, back and
// forward, find in page, zoom, and opening a release where it was left. Driven by keys, the
// mouse and the page's own links, as a reader does; controls are found by their names.
#include "BrowserPalette.h"
#include "BrowserWindowTesting.h"
#include "CategoryRows.h"
#include "Clock.h"
#include "ListBox.h"
#include "PageEngine.h"
#include "ReleaseGenerator.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "windowMain.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QWebEngineView>
#include <QWheelEvent>

#include <memory>
#include <optional>

namespace {

using namespace BrowserWindowTesting;
using AnimationTesting::runAnimations;
using WebViewTesting::evaluate;

const QByteArray Filler = QByteArray("<p>Filler line.</p>\n").repeated(200);

// Alpha > Beta > Gamma and a root Delta. Alpha's page links to the others; Beta has a section.
std::vector<ReleaseRow> releaseRows(bool withBeta = true) {
    std::vector<ReleaseRow> rows = {
        {1, std::nullopt, "Alpha",
         "<p>Alpha page</p><p>"
         "<a id=\"toGamma\" href=\"lorebook:node/3\">gamma</a> "
         "<a id=\"toUsage\" href=\"lorebook:node/2#usage\">usage</a> "
         "<a id=\"toMissing\" href=\"lorebook:node/999#x\">missing</a> "
         "<a id=\"toNothing\" href=\"lorebook:nowhere\">nothing</a> "
         "<a id=\"toBottom\" href=\"lorebook:node/1#bottom\">bottom</a> "
         "<a id=\"toMissingFile\" href=\"missing-page.html\">missing file</a> "
         "<a id=\"toLocalFile\" href=\"file:///etc/hostname\">local file</a></p>" +
             Filler + "<p id=\"bottom\">marker one, marker two</p>" + Filler +
             "<p>marker three</p>",
         ""},
        {2, 1, "Beta", "<p>Beta page</p>" + Filler + "<h2 id=\"usage\">Usage</h2>" + Filler,
         "{\"Usage\":{}}"},
        {3, 2, "Gamma", "<p>Gamma page</p>" + Filler, ""},
        {4, std::nullopt, "Delta", "<p>Delta page</p>" + Filler, ""},
    };
    if (!withBeta)
        rows.erase(rows.begin() + 1, rows.begin() + 3);
    return rows;
}

// Counts the window's reports about release links that lead nowhere, and passes them on.
int linkReports = 0;
QtMessageHandler passOn = nullptr;
void countLinkReports(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && qstrcmp(context.category, "lorebook.links") == 0)
        ++linkReports;
    passOn(type, context, text);
}

// Counts the link reports while it lives; the handler goes however the test ends.
class LinkReportCounter {
public:
    LinkReportCounter() {
        linkReports = 0;
        passOn = qInstallMessageHandler(countLinkReports);
    }
    ~LinkReportCounter() { qInstallMessageHandler(passOn); }
    LinkReportCounter(const LinkReportCounter&) = delete;
    LinkReportCounter& operator=(const LinkReportCounter&) = delete;
};

} // namespace

class WindowReadingTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString release;
    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<ManualClock> clock;

    // A window on `file` that has loaded it and is the active window; null when it did not
    // get there.
    std::unique_ptr<windowMain> loadedWindow(const QString& file) {
        auto window = fixture->loadedWindow(file, clock.get());
        if (!window)
            return nullptr;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("the window did not become active");
            return nullptr;
        }
        return window;
    }

    // The window shows `text`'s page, its switch finished and the panel open.
    [[nodiscard]] bool showsPage(windowMain& window, const char* text) {
        return BrowserWindowTesting::showsPage(window, *clock, QLatin1String(text));
    }

    // The window shows its home panel, with no switch under way.
    [[nodiscard]] bool showsHome(windowMain& window) {
        return runAnimations(*clock) && pages(window)->currentIndex() == windowMain::PanelHome &&
               panelOpen(window);
    }

    // The results panel shows, with no switch under way.
    [[nodiscard]] bool showsResults(windowMain& window) {
        return runAnimations(*clock) &&
               pages(window)->currentIndex() == windowMain::PanelSearchResults && panelOpen(window);
    }

    // The top of an element relative to the top of the page shown.
    static double elementTop(windowMain& window, const char* id) {
        return evaluate(viewer(window),
                        QStringLiteral("document.getElementById('%1').getBoundingClientRect().top")
                            .arg(QLatin1String(id)))
            .toDouble();
    }

    // Waits until the element is at the top of the page shown.
    [[nodiscard]] static bool scrolledToElement(windowMain& window, const char* id) {
        return WebViewTesting::waitForScroll(
            viewer(window), [&](double) { return qAbs(elementTop(window, id)) < 2; });
    }

    static QString firstResult(ListBox* results) {
        const DocumentationObjectPtr node =
            results->rowCount() > 0 ? CategoryRows::nodeOf(results->rowTag(0)) : nullptr;
        return node ? node->Name : QString();
    }

    // Clicks a row of a list, as the mouse does.
    static void clickRow(ListBox* list, int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Follows a link of the page with the keyboard: the link gets the focus, Return opens it.
    // False when the link could not take the focus.
    [[nodiscard]] static bool pressLink(windowMain& window, const char* id) {
        QWebEngineView* view = viewer(window);
        // Given afresh: a view that kept the focus does not hand it to its page again.
        view->clearFocus();
        view->setFocus();
        // The page takes the keyboard's focus from the view on its own time.
        const bool focused = EventWaits::until([&] {
            return evaluate(view, QStringLiteral("var link = document.getElementById('%1'); "
                                                 "link.focus({preventScroll: true}); "
                                                 "document.hasFocus() && "
                                                 "document.activeElement === link")
                                      .arg(QLatin1String(id)))
                .toBool();
        });
        if (focused)
            QTest::keyClick(view->focusProxy(), Qt::Key_Return);
        return focused;
    }

    // Follows a link to another page: the engine tells the window of it, which starts a
    // switch to the page.
    [[nodiscard]] static bool followLink(windowMain& window, const char* id) {
        return pressLink(window, id) &&
               EventWaits::until([] { return TesselAnimator::anyPlaying(); });
    }

    // A key as the widget with the focus receives it, shortcuts first. False when no widget
    // has the focus.
    [[nodiscard]] static bool key(Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        if (focus)
            QTest::keyClick(focus, code, modifiers);
        return focus;
    }

    // Alpha shown from the tree, with the keyboard's focus in the page; null when it is not.
    std::unique_ptr<windowMain> windowOnAlpha() {
        auto window = loadedWindow(release);
        if (!window)
            return nullptr;
        clickRow(tree(*window), 0);
        if (!showsPage(*window, "Alpha page"))
            return nullptr;
        viewer(*window)->setFocus();
        return window;
    }

private Q_SLOTS:
    void initTestCase() {
        release = folder.filePath(QStringLiteral("Guide.v1.sqlite"));
        writeReleaseRows(release, releaseRows());
    }

    void init() {
        fixture = std::make_unique<WindowFixture>(QStringLiteral("com.tesselware.readingtest"));
        clock = std::make_unique<ManualClock>();
    }

    void cleanup() {
        clock.reset();
        fixture.reset();
    }

    void aLinkShowsItsPageAndBackReturnsToTheOffset() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        auto* list = tree(*window);
        auto* back = WidgetTesting::control<QWidget>(*window, "buttonBack");
        auto* forward = WidgetTesting::control<QWidget>(*window, "buttonForward");
        QVERIFY(back->isEnabled()); // home is behind Alpha
        QVERIFY(!forward->isEnabled());
        // Offsets are the page's own, whatever the zoom.
        QVERIFY(key(Qt::Key_Equal, Qt::ControlModifier));
        QVERIFY(key(Qt::Key_Equal, Qt::ControlModifier));
        QVERIFY(WebViewTesting::scrollTo(viewer(*window), 300));

        QVERIFY(followLink(*window, "toGamma"));
        QVERIFY(showsPage(*window, "Gamma page"));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha > Beta > Gamma"));
        QCOMPARE(list->cellText(list->selectedRow(), 0), QStringLiteral("Gamma"));
        QVERIFY(fixture->desktop->openedUrls.isEmpty());
        QVERIFY(WebViewTesting::scrollTo(viewer(*window), 150));

        QVERIFY(key(Qt::Key_Left, Qt::AltModifier));
        QVERIFY(showsPage(*window, "Alpha page"));
        QVERIFY(WebViewTesting::waitForScrollTo(viewer(*window), 300));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        QCOMPARE(list->cellText(list->selectedRow(), 0), QStringLiteral("Alpha"));
        QVERIFY(forward->isEnabled());

        QVERIFY(key(Qt::Key_Right, Qt::AltModifier));
        QVERIFY(showsPage(*window, "Gamma page"));
        QVERIFY(WebViewTesting::waitForScrollTo(viewer(*window), 150));
        QVERIFY(!forward->isEnabled());

        // The header's buttons do the same with the mouse, and home is the first place.
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(showsPage(*window, "Alpha page"));
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(showsHome(*window));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home"));
        QCOMPARE(list->selectedRow(), -1);
        QVERIFY(!back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton); // disabled: nothing happens
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelHome));
    }

    void linksWithAnAnchorScrollToIt() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        QVERIFY(followLink(*window, "toUsage"));
        QVERIFY(showsPage(*window, "Beta page"));
        QVERIFY(scrolledToElement(*window, "usage"));
        QVERIFY(WebViewTesting::scrollY(viewer(*window)) > 1000);

        // An anchor on the page shown scrolls without a reload, and back returns.
        QVERIFY(key(Qt::Key_Left, Qt::AltModifier));
        QVERIFY(showsPage(*window, "Alpha page"));
        // A mark that a reload of the page would wipe.
        evaluate(viewer(*window), QStringLiteral("window.notReloaded = true"));
        QVERIFY(pressLink(*window, "toBottom"));
        QVERIFY(scrolledToElement(*window, "bottom"));
        QVERIFY(key(Qt::Key_Left, Qt::AltModifier));
        QVERIFY(WebViewTesting::waitForScrollTo(viewer(*window), 0));
        QCOMPARE(evaluate(viewer(*window), QStringLiteral("window.notReloaded === true")), true);
    }

    // On a busy machine the engine reports the end of the refused link's own load after the
    // switch has asked for the linked page. That report names no page of ours: the scroll
    // waits for the linked page, never runs on the page being left.
    void aLateEndOfTheLinksOwnLoadLeavesTheScrollToItsPage() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        QVERIFY(followLink(*window, "toUsage"));
        QVERIFY(runAnimations(
            *clock, [&] { return breadcrumb(*window) == QLatin1String("Home > Alpha > Beta"); }));
        // The report as a busy machine delivers it: late, and without an address of its own.
        Q_EMIT viewer(*window)->loadFinished(false);
        QVERIFY(showsPage(*window, "Beta page"));
        QVERIFY(scrolledToElement(*window, "usage"));
    }

    // The page's own menu in place of the engine's: copying, a link to the page and one to the
    // section above the place clicked, find and print.
    void thePagesMenuCopiesLinksToShare() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        QWebEngineView* view = viewer(*window);
        const auto rightClick = [&](const char* choice) {
            fixture->desktop->menuChoice = QLatin1String(choice);
            const qsizetype before = fixture->desktop->menus.size();
            QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(200, 300));
            return EventWaits::until([&] { return fixture->desktop->menus.size() > before; });
        };
        // Alpha has no heading: nothing to link a section to, nothing selected to copy.
        QVERIFY(rightClick("Copy Link to Page"));
        QStringList captions;
        for (const PopUpMenuItem& item : fixture->desktop->menus.last())
            captions << item.caption;
        QCOMPARE(captions, (QStringList{u"Copy"_qs, u"Select All"_qs, u"-"_qs,
                                        u"Copy Link to This Section"_qs, u"Copy Link to Page"_qs,
                                        u"-"_qs, u"Find"_qs, u"Print"_qs}));
        QVERIFY(!fixture->desktop->menus.last()[0].enabled);
        QVERIFY(!fixture->desktop->menus.last()[3].enabled);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"lorebook:open?release=Guide.v1&node=1"_qs);

        QVERIFY(followLink(*window, "toUsage"));
        QVERIFY(showsPage(*window, "Beta page"));
        QVERIFY(scrolledToElement(*window, "usage"));
        QVERIFY(rightClick("Copy Link to This Section"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"lorebook:open?release=Guide.v1&node=2#usage"_qs);
        QVERIFY(rightClick("Select All"));
        QVERIFY(EventWaits::until([&] { return view->hasSelection(); }));
        QVERIFY(rightClick("Find"));
        QVERIFY(WidgetTesting::control<QWidget>(*window, "findBar")->isVisible());
    }

    void linksToNoPageDoNothingButSaySo() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        auto* forward = WidgetTesting::control<QWidget>(*window, "buttonForward");
        QVERIFY(key(Qt::Key_Left, Qt::AltModifier));
        QVERIFY(showsHome(*window));
        QVERIFY(key(Qt::Key_Right, Qt::AltModifier));
        QVERIFY(showsPage(*window, "Alpha page"));
        QVERIFY(!forward->isEnabled());

        const LinkReportCounter counting;
        for (const char* link : {"toMissing", "toNothing"}) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("lorebook:.* leads to no page")));
            const int before = linkReports;
            QVERIFY2(pressLink(*window, link), link);
            QVERIFY2(EventWaits::until([&] { return linkReports == before + 1; }), link);
        }
        // A frame cannot move the reader, and nothing loads from a release link.
        evaluate(viewer(*window), QStringLiteral("document.body.insertAdjacentHTML('beforeend', "
                                                 "'<iframe src=\"lorebook:node/3\"></iframe>')"));
        evaluate(viewer(*window),
                 QStringLiteral("const image = new Image(); window.image = 'waiting'; "
                                "image.onload = () => { window.image = 'loaded'; }; "
                                "image.onerror = () => { window.image = 'refused'; }; "
                                "image.src = 'lorebook:node/4';"));
        QVERIFY(EventWaits::until([&] {
            return evaluate(viewer(*window), QStringLiteral("window.image")) !=
                   QStringLiteral("waiting");
        }));
        QCOMPARE(evaluate(viewer(*window), QStringLiteral("window.image")),
                 QStringLiteral("refused"));
        clock->advanceMilliseconds(1000);
        QVERIFY(showsPage(*window, "Alpha page"));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        QVERIFY(fixture->desktop->openedUrls.isEmpty());
        // No visit was recorded: the history still ends here.
        QVERIFY(!forward->isEnabled());
        QVERIFY(key(Qt::Key_Left, Qt::AltModifier));
        QVERIFY(showsHome(*window));
    }

    // Only the window's own page file is shown: a link to another file (a page the release
    // does not have, a file of the computer) shows no error page and no local path.
    void linksToOtherFilesAreRefused() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        const QUrl shown = viewer(*window)->url();
        QVERIFY(shown.isLocalFile());
        const LinkReportCounter counting;
        const auto refused = [&](const std::function<bool()>& follow) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^file:.* is no page")));
            const int before = linkReports;
            return follow() && EventWaits::until([&] { return linkReports == before + 1; });
        };
        QVERIFY(refused([&] { return pressLink(*window, "toMissingFile"); }));
        QVERIFY(refused([&] { return pressLink(*window, "toLocalFile"); }));
        QVERIFY(refused([&] {
            evaluate(viewer(*window), QStringLiteral("location.href = 'other-page.html'"));
            return true;
        }));
        clock->advanceMilliseconds(1000);
        QVERIFY(showsPage(*window, "Alpha page"));
        QCOMPARE(viewer(*window)->url(), shown);
        QVERIFY(!WebViewTesting::bodyText(viewer(*window)).contains(QDir::tempPath()));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        QVERIFY(fixture->desktop->openedUrls.isEmpty());
    }

    // A release file removed while its window is open: the reader is told, and the page shown
    // stays in sight with its row.
    void aReleaseRemovedWhileOpenSaysSoAndKeepsThePage() {
        const QString copy = folder.filePath(QStringLiteral("Removed.sqlite"));
        QVERIFY(QFile::copy(release, copy));
        auto window = loadedWindow(copy);
        QVERIFY(window);
        auto* list = tree(*window);
        clickRow(list, 0);
        QVERIFY(showsPage(*window, "Alpha page"));
        QVERIFY(QFile::remove(copy));

        clickRow(list, 1);
        // Told at once, before the page shown moves out of sight.
        QVERIFY(!TesselAnimator::anyPlaying());
        QCOMPARE(fixture->desktop->messages,
                 QStringList{QStringLiteral(
                     "The page cannot be shown: This release cannot be read: the file "
                     "\"Removed.sqlite\" has been removed since it was opened.")});
        QVERIFY(showsPage(*window, "Alpha page"));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        QCOMPARE(list->cellText(list->selectedRow(), 0), QStringLiteral("Alpha"));
    }

    void backAndForwardCoverResultsAndTheMouseButtons() {
        auto window = loadedWindow(release);
        QVERIFY(window);
        auto* field = WidgetTesting::control<QLineEdit>(*window, "fieldSearch");
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("delta"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(showsResults(*window));
        QCOMPARE(results->rowCount(), 1);
        clickRow(results, 0);
        QVERIFY(showsPage(*window, "Delta page"));
        QVERIFY(WebViewTesting::scrollTo(viewer(*window), 200));

        // A new query, then back to the page and to the first query's results.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("beta"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(showsResults(*window));
        QCOMPARE(firstResult(results), QStringLiteral("Beta"));
        QWidget* page = viewer(*window)->focusProxy();
        QTest::mouseClick(page, Qt::BackButton);
        QVERIFY(showsPage(*window, "Delta page"));
        QVERIFY(WebViewTesting::waitForScrollTo(viewer(*window), 200));
        QTest::mouseClick(page, Qt::BackButton);
        QVERIFY(showsResults(*window));
        QCOMPARE(field->text(), QStringLiteral("delta"));
        QCOMPARE(firstResult(results), QStringLiteral("Delta"));
        QTest::mouseClick(window.get(), Qt::ForwardButton);
        QVERIFY(showsPage(*window, "Delta page"));
        QTest::mouseClick(window.get(), Qt::ForwardButton);
        QVERIFY(showsResults(*window));
        QCOMPARE(field->text(), QStringLiteral("beta"));
    }

    void theFindBarCountsAndStepsWithoutTouchingTheHighlights() {
        auto window = loadedWindow(release);
        QVERIFY(window);
        // A query in the field highlights the pages opened afterwards.
        QTest::keyClicks(WidgetTesting::control<QLineEdit>(*window, "fieldSearch"),
                         QStringLiteral("marker"));
        clickRow(tree(*window), 0);
        QVERIFY(showsPage(*window, "Alpha page"));
        const QString countHighlights =
            QStringLiteral("document.querySelectorAll('.text-bg-warning').length");
        QVERIFY(EventWaits::until(
            [&] { return evaluate(viewer(*window), countHighlights).toInt() == 3; }));

        auto* bar = WidgetTesting::control<QWidget>(*window, "findBar");
        auto* field = WidgetTesting::control<QLineEdit>(*window, "findField");
        auto* count = WidgetTesting::control<QLabel>(*window, "findCount");
        QVERIFY(bar->isHidden());
        viewer(*window)->setFocus();
        QVERIFY(key(Qt::Key_F, Qt::ControlModifier));
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), field);
        const QRect panel = pages(*window)->rect();
        QVERIFY(panel.contains(bar->geometry()));
        QVERIFY(bar->geometry().bottom() > panel.bottom() - 40); // over the bottom of the page
        // Its field reads like the search field on any desktop theme; the bar takes a new
        // colour mode while it is open.
        QCOMPARE(field->palette().color(QPalette::Base), BrowserPalette::fieldBackground());
        QCOMPARE(field->palette().color(QPalette::Text), BrowserPalette::fieldText());
        fixture->desktop->menuChoice = QStringLiteral("Dark");
        WidgetTesting::click(WidgetTesting::control<QWidget>(*window, "buttonSettings"), *clock);
        QCOMPARE(count->palette().color(QPalette::WindowText),
                 BrowserPalette::mode(true).breadcrumbText);
        field->setFocus();

        QTest::keyClicks(field, QStringLiteral("marker"));
        QVERIFY(EventWaits::until([&] { return count->text() == QLatin1String("1 of 3"); }));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(EventWaits::until([&] { return count->text() == QLatin1String("2 of 3"); }));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(EventWaits::until([&] { return count->text() == QLatin1String("1 of 3"); }));
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(EventWaits::until([&] { return count->text() == QLatin1String("3 of 3"); }));
        QTest::keyClicks(field, QStringLiteral("zz"));
        QVERIFY(EventWaits::until([&] { return count->text() == QLatin1String("No matches"); }));

        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        QVERIFY(viewer(*window)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == viewer(*window));
        QCOMPARE(evaluate(viewer(*window), countHighlights).toInt(), 3);

        // Reopened, it selects what it held; off the page panel Ctrl+F has nothing to find.
        QVERIFY(key(Qt::Key_F, Qt::ControlModifier));
        QVERIFY(bar->isVisible());
        QCOMPARE(field->selectedText(), QStringLiteral("markerzz"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(key(Qt::Key_Left, Qt::AltModifier));
        QVERIFY(showsHome(*window));
        QVERIFY(key(Qt::Key_F, Qt::ControlModifier));
        QVERIFY(bar->isHidden());
    }

    // Closing the find bar, by Escape or by its close button, leaves the page where the reader
    // was: where they scrolled to, or at the match they found.
    void closingTheFindBarKeepsTheReadingPlace() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        QWebEngineView* view = viewer(*window);
        auto* bar = WidgetTesting::control<QWidget>(*window, "findBar");
        auto* field = WidgetTesting::control<QLineEdit>(*window, "findField");
        auto* count = WidgetTesting::control<QLabel>(*window, "findCount");
        auto* close = WidgetTesting::control<QWidget>(*window, "findClose");
        QVERIFY(WebViewTesting::scrollTo(view, 1500));
        const auto closeBy = [&](const char* how) {
            if (qstrcmp(how, "Escape") == 0)
                QTest::keyClick(field, Qt::Key_Escape);
            else
                WidgetTesting::click(close, *clock);
        };

        for (const char* how : {"Escape", "close button"}) {
            QVERIFY(key(Qt::Key_F, Qt::ControlModifier));
            QVERIFY(bar->isVisible());
            closeBy(how);
            QVERIFY2(bar->isHidden(), how);
            // The page has handled the closing once it answers a script sent after it.
            QVERIFY2(qAbs(WebViewTesting::scrollY(view) - 1500) < 2, how);
        }

        // A match found further down: the page stays at the match.
        field->clear();
        QVERIFY(key(Qt::Key_F, Qt::ControlModifier));
        QTest::keyClicks(field, QStringLiteral("marker three"));
        QVERIFY(EventWaits::until([&] { return count->text() == QLatin1String("1 of 1"); }));
        QVERIFY(WebViewTesting::waitForScroll(view, [](double y) { return y > 2000; }));
        const double atMatch = WebViewTesting::scrollY(view);
        for (const char* how : {"Escape", "close button"}) {
            closeBy(how);
            QVERIFY2(bar->isHidden(), how);
            QVERIFY2(qAbs(WebViewTesting::scrollY(view) - atMatch) < 2, how);
            QVERIFY(key(Qt::Key_F, Qt::ControlModifier));
        }
    }

    void zoomFollowsKeysAndTheWheelWithinBoundsForEveryWindow() {
        auto window = windowOnAlpha();
        QVERIFY(window);
        QWebEngineView* view = viewer(*window);
        const auto zoomStored = [&] {
            return fixture->settings->Lookup(QStringLiteral("viewer.zoom"), {});
        };
        QCOMPARE(view->zoomFactor(), 1.0);

        QVERIFY(key(Qt::Key_Equal, Qt::ControlModifier));
        QCOMPARE(view->zoomFactor(), 1.1);
        QVERIFY(key(Qt::Key_Plus, Qt::ControlModifier));
        QCOMPARE(view->zoomFactor(), 1.25);
        QCOMPARE(zoomStored().toString(), QStringLiteral("1.25"));
        QVERIFY(key(Qt::Key_Minus, Qt::ControlModifier));
        QCOMPARE(view->zoomFactor(), 1.1);
        QVERIFY(key(Qt::Key_0, Qt::ControlModifier));
        QCOMPARE(view->zoomFactor(), 1.0);
        for (int press = 0; press < 12; ++press)
            QVERIFY(key(Qt::Key_Minus, Qt::ControlModifier));
        QCOMPARE(view->zoomFactor(), 0.5);
        QCOMPARE(zoomStored().toString(), QStringLiteral("0.5"));

        // The wheel with Ctrl over the page zooms by whole notches; without Ctrl it scrolls.
        QWidget* page = view->focusProxy();
        const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(QPointF(50, 50), page->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            return QApplication::sendEvent(page, &event);
        };
        wheel(120, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 0.67);
        wheel(60, Qt::ControlModifier); // half a notch waits for the other half
        QCOMPARE(view->zoomFactor(), 0.67);
        wheel(60, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 0.75);
        wheel(-240, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 0.5);
        wheel(-120, Qt::NoModifier);
        QCOMPARE(view->zoomFactor(), 0.5);

        for (int press = 0; press < 20; ++press)
            QVERIFY(key(Qt::Key_Equal, Qt::ControlModifier));
        QCOMPARE(view->zoomFactor(), 3.0);
        QVERIFY(key(Qt::Key_Minus, Qt::ControlModifier));
        QCOMPARE(view->zoomFactor(), 2.5);

        // Another window opens at the same zoom, keeps it on its pages, and a change there
        // reaches this window when it is used again.
        auto other = windowOnAlpha();
        QVERIFY(other);
        QCOMPARE(viewer(*other)->zoomFactor(), 2.5);
        QVERIFY(showsPage(*other, "Alpha page"));
        QCOMPARE(viewer(*other)->zoomFactor(), 2.5);
        QVERIFY(key(Qt::Key_0, Qt::ControlModifier));
        QCOMPARE(viewer(*other)->zoomFactor(), 1.0);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(view->zoomFactor(), 1.0);
    }

    void aReleaseReopensWhereItWasLeft() {
        {
            auto window = windowOnAlpha();
            QVERIFY(window);
            QVERIFY(followLink(*window, "toUsage"));
            QVERIFY(showsPage(*window, "Beta page"));
        }
        {
            auto window = loadedWindow(release);
            QVERIFY(window);
            QVERIFY(showsPage(*window, "Beta page"));
            QVERIFY(scrolledToElement(*window, "usage"));
            QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha > Beta"));
            auto* list = tree(*window);
            QCOMPARE(list->cellText(list->selectedRow(), 0), QStringLiteral("Beta"));
            // The reopened page is where the history starts.
            QVERIFY(!WidgetTesting::control<QWidget>(*window, "buttonBack")->isEnabled());
        }
    }

    void aPlaceThatIsGoneOpensAtHome() {
        {
            auto window = windowOnAlpha();
            QVERIFY(window);
            QVERIFY(followLink(*window, "toGamma"));
            QVERIFY(showsPage(*window, "Gamma page"));
        }
        // The same release file name, published again without Beta and Gamma.
        QTemporaryDir other;
        const QString again = other.filePath(QStringLiteral("Guide.v1.sqlite"));
        writeReleaseRows(again, releaseRows(false));
        auto window = loadedWindow(again);
        QVERIFY(window);
        // Nothing is on its way there.
        QVERIFY(runAnimations(*clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelHome));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home"));
        QVERIFY(!WidgetTesting::control<QWidget>(*window, "buttonBack")->isEnabled());
        // The first release still opens where it was left.
        auto first = loadedWindow(release);
        QVERIFY(first);
        QVERIFY(showsPage(*first, "Gamma page"));
    }
};

LOREBOOK_TEST_MAIN_WITH(WindowReadingTest, PageEngine::prepare())

#include "tst_windowreading.moc"
