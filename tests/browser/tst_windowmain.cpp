// The browser window on real release files, with the real web view. One executable, because
// every start of the web engine costs seconds.
#include "BrowserWindowTesting.h"
#include "CategoryRows.h"
#include "Clock.h"
#include "DataPaths.h"
#include "FakePortal.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "TesselMaterialIconsButton.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "windowMain.h"

#include "PageEngine.h"
#include "PrintedPages.h"
#include "ReleaseGenerator.h"
#include "SidebarHandle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolTip>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

using namespace BrowserWindowTesting;
using AnimationTesting::runAnimations;
using WebViewTesting::evaluate;
using WebViewTesting::waitForText;
using WidgetTesting::nearColour;

// Alpha > Beta > Gamma, a bare root, and a root whose page links to the web.
QString writeFixture(const QString& folder) {
    const QString path = folder + QStringLiteral("/Sample.v2.release.sqlite");
    const QByteArray filler = QByteArray("<p>Filler line.</p>\n").repeated(300);
    const std::vector<ReleaseRow> rows = {
        {1, std::nullopt, "Alpha",
         "<h2 id=\"overview\">Overview</h2><p id=\"alphatext\">Alpha page about markers</p>" +
             filler + "<h2 id=\"it's-methods\">It's Methods</h2>" + filler,
         "{\"Overview\":{},\"It\x27s Methods\":[\"Run\"],\"Plain\":7}"},
        {2, 1, "Beta", "<p>Beta page</p>" + filler, ""},
        {3, 2, "Gamma", "<p>Gamma page</p>", ""},
        {4, std::nullopt, "Empty", "", ""},
        {5, std::nullopt, "Links",
         "<p><a id=\"web\" href=\"http://example.com/elsewhere\">web</a> "
         "<a id=\"loud\" href=\"HTTPS://example.com/\">loud</a> "
         "<a id=\"toGamma\" href=\"lorebook:node/3\">gamma</a> "
         "<a id=\"mail\" href=\"mailto:someone@example.com\">mail</a></p>",
         ""},
    };
    writeReleaseRows(path, rows);
    return path;
}

} // namespace

class WindowMainTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString release;
    std::unique_ptr<WindowFixture> fixture;

    std::unique_ptr<windowMain> openWindow(const QString& file) {
        return fixture->openWindow(file);
    }

    std::unique_ptr<windowMain> loadedWindow() { return fixture->loadedWindow(release); }

    // The private folder the windows' page files are in.
    static QString pageFolder() {
        return DataPaths::temporaryFolder() + QStringLiteral("/com.tesselware.docs");
    }

private Q_SLOTS:
    void initTestCase() { release = writeFixture(folder.path()); }

    void init() {
        fixture = std::make_unique<WindowFixture>(QStringLiteral("com.tesselware.browsertest"));
    }

    void cleanup() { fixture.reset(); }

    void opensOnTheLoadingPageThenListsTheRoots() {
        ManualClock clock;
        auto window = openWindow(release);
        QCOMPARE(pages(*window)->currentIndex(), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tesselware Documentation [Sample]"));
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelTitle")->text(),
                 window->windowTitle());
        QCOMPARE(window->minimumSize(), QSize(950, 675));
        // The minimum width and the design height.
        QCOMPARE(window->size(), QSize(950, 676));
        // The tree comes first: the page viewer, and the web engine behind it, start by
        // themselves once the tree has been painted.
        bool viewerBeforeTree = false;
        connect(tree(*window)->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            viewerBeforeTree = viewerBeforeTree || window->findChild<QWebEngineView*>() != nullptr;
        });
        // The loader hands the tree over through a deferred call, on the manual clock.
        QVERIFY(EventWaits::until([&] {
            clock.advanceMilliseconds(1);
            return pages(*window)->currentIndex() == windowMain::PanelHome;
        }));
        QVERIFY(!viewerBeforeTree);
        QVERIFY(EventWaits::until(
            [&] { return window->findChild<QWebEngineView*>(QStringLiteral("viewer")); }));
        QCOMPARE(tree(*window)->rowCount(), 3);
        QCOMPARE(tree(*window)->cellText(0, 0), QStringLiteral("Alpha"));
        QVERIFY(tree(*window)->isExpandable(0));
        QVERIFY(!tree(*window)->isExpandable(1));
        QVERIFY(
            WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint")->isHidden());
    }

    void aGeneratedReleaseLoads() {
        ReleaseShape shape;
        shape.roots = 3;
        shape.children = 2;
        shape.grandchildren = 2;
        const QString file = folder.filePath(QStringLiteral("generated.sqlite"));
        writeRelease(file, shape);
        auto window = openWindow(file);
        QVERIFY(EventWaits::until(
            [&] { return pages(*window)->currentIndex() == windowMain::PanelHome; }));
        QCOMPARE(tree(*window)->rowCount(), 3);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tesselware Documentation [generated]"));
    }

    void aFileThatIsNoReleaseIsReportedOnTheLoadingPage() {
        // Named with markup, which the title shows as the characters it is made of.
        const QString file = folder.filePath(QStringLiteral("<b>notes<b>.txt"));
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a database at all, just some words that go on for a while\n");
        text.close();
        ManualClock clock;
        auto window = openWindow(file);
        // Painted while still loading, so the web engine is due to start in a while.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(EventWaits::until([&] {
            clock.advanceMilliseconds(1);
            return WidgetTesting::control<QProgressBar>(*window, "progressWait")->isHidden();
        }));
        // Nothing will be shown: the web engine is not started for it.
        clock.advanceMilliseconds(1000);
        QCoreApplication::processEvents();
        QVERIFY(!window->findChild<QWebEngineView*>());
        QCOMPARE(pages(*window)->currentIndex(), 0);
        QVERIFY(WidgetTesting::control<QLabel>(*window, "labelWait")->text() !=
                QStringLiteral("Loading Data...Please Wait"));
        QVERIFY(!WidgetTesting::control<QLabel>(*window, "labelWait")->text().isEmpty());
        const auto* title = WidgetTesting::control<QLabel>(*window, "labelTitle");
        QCOMPARE(title->text(), QStringLiteral("Tesselware Documentation [<b>notes<b>]"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
    }

    void closingDuringALoadStopsIt() {
        ReleaseShape shape;
        shape.roots = 40;
        shape.children = 60;
        shape.grandchildren = 20;
        const QString file = folder.filePath(QStringLiteral("large.sqlite"));
        writeRelease(file, shape);
        auto window = openWindow(file);
        window->close();
        // The same load, started later in another window, has finished, and its hand-over
        // has come: the closed window's own, had its load gone on, would have come first.
        auto witness = openWindow(file);
        QVERIFY(EventWaits::until([&] { return tree(*witness)->rowCount() > 0; }));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelLoading));
        QCOMPARE(tree(*window)->rowCount(), 0);
    }

    // Each window loads its pages from a file of its own, in the one private folder.
    void everyWindowHasItsOwnPageFile() {
        auto first = loadedWindow();
        QVERIFY(first);
        auto second = loadedWindow();
        QVERIFY(second);
        ManualClock clock; // after the loads: the loader hands over through a deferred call
        tree(*first)->setSelectedRow(0);
        QVERIFY(showsPage(*first, clock, QStringLiteral("Alpha page")));
        tree(*second)->setSelectedRow(rowNamed(*second, QStringLiteral("Links")));
        QVERIFY(showsPage(*second, clock, QStringLiteral("gamma")));
        const QFileInfo firstFile(viewer(*first)->url().toLocalFile());
        const QFileInfo secondFile(viewer(*second)->url().toLocalFile());
        QVERIFY(firstFile.isFile());
        QVERIFY(secondFile.isFile());
        QVERIFY(firstFile.absoluteFilePath() != secondFile.absoluteFilePath());
        QCOMPARE(firstFile.absolutePath(), pageFolder());
        QCOMPARE(secondFile.absolutePath(), pageFolder());
    }

    // Font sizes are layout points, i.e. pixels: every label's and field's text fits the
    // height the layout gives it.
    void textFitsItsControls() {
        auto window = openWindow({});
        for (QLabel* label : window->findChildren<QLabel*>()) {
            const QFontMetrics metrics(label->font());
            const int needed = label->wordWrap()
                                   ? metrics
                                         .boundingRect(QRect(0, 0, label->width(), 10000),
                                                       Qt::TextWordWrap, label->text())
                                         .height()
                                   : metrics.height();
            QVERIFY2(needed <= label->height(), qPrintable(QStringLiteral("%1 needs %2 of %3")
                                                               .arg(label->objectName())
                                                               .arg(needed)
                                                               .arg(label->height())));
        }
        for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
            const int needed = QFontMetrics(field->font()).height();
            QVERIFY2(needed <= field->height(), qPrintable(QStringLiteral("%1 needs %2 of %3")
                                                               .arg(field->objectName())
                                                               .arg(needed)
                                                               .arg(field->height())));
        }
    }

    void logoAndLabelsTakeTheirPlaces() {
        auto window = openWindow({});
        const QImage logo =
            WidgetTesting::control<QWidget>(*window, "canvasLogo")->grab().toImage();
        QVERIFY(nearColour(logo.pixelColor(3, 3), 0x2596BE));
        // The logo itself is white, centred with a margin of 20 points.
        bool white = false;
        for (int x = 20; x < logo.width() - 20 && !white; ++x)
            white = nearColour(logo.pixelColor(x, logo.height() / 2), 0xFFFFFF, 30);
        QVERIFY(white);
        QVERIFY(nearColour(logo.pixelColor(10, logo.height() / 2), 0x2596BE));

        const QRect panel = pages(*window)->geometry();
        const int centre = panel.top() + panel.height() / 2;
        const QPoint wait =
            WidgetTesting::control<QLabel>(*window, "labelWait")->mapTo(window.get(), QPoint(0, 0));
        QCOMPARE(wait.y(), centre - WidgetTesting::control<QLabel>(*window, "labelWait")->height());
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelWait")->width(), panel.width());
        const QPoint bar = WidgetTesting::control<QProgressBar>(*window, "progressWait")
                               ->mapTo(window.get(), QPoint(0, 0));
        QCOMPARE(bar.x(), (panel.width() -
                           WidgetTesting::control<QProgressBar>(*window, "progressWait")->width()) /
                                  2 +
                              panel.left());
        QCOMPARE(bar.y(),
                 centre + WidgetTesting::control<QProgressBar>(*window, "progressWait")->height());
        const QPoint instructions = WidgetTesting::control<QLabel>(*window, "labelInstructions")
                                        ->mapTo(window.get(), QPoint(0, 0));
        QCOMPARE(instructions.x(), panel.left() + 20);
        const QPoint search = WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
                                  ->mapTo(window.get(), QPoint(0, 0));
        QCOMPARE(search.y(),
                 instructions.y() +
                     WidgetTesting::control<QLabel>(*window, "labelInstructions")->height());
        QCOMPARE(search.x(), (panel.width() -
                              WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->width()) /
                                     2 +
                                 panel.left());
        // The header's buttons keep to the right edge as the window widens.
        const int gap = window->width() -
                        WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonSettings")
                            ->mapTo(window.get(), QPoint(0, 0))
                            .x();
        window->resize(1200, 800);
        QCOMPARE(window->width() -
                     WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonSettings")
                         ->mapTo(window.get(), QPoint(0, 0))
                         .x(),
                 gap);
        QCOMPARE(pages(*window)->geometry().bottom(), window->rect().bottom());
    }

    void rowsArePaintedInBothModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<quint32>("section");
        QTest::addColumn<quint32>("background");
        QTest::newRow("light") << "Light" << quint32(0xDDDDDD) << quint32(0xFFFFFF);
        QTest::newRow("dark") << "Dark" << quint32(0x121212) << quint32(0x121212);
    }

    void rowsArePaintedInBothModes() {
        QFETCH(QString, mode);
        QFETCH(quint32, section);
        QFETCH(quint32, background);
        fixture->settings->setValue(QStringLiteral("colorMode"), mode);
        auto window = loadedWindow();
        QVERIFY(window);
        // The window's own background shows through the home panel.
        const QImage whole = window->grab().toImage();
        QVERIFY2(nearColour(whole.pixelColor(300, 60), background),
                 qPrintable(whole.pixelColor(300, 60).name()));
        ListBox* list = tree(*window);
        list->setExpanded(0, true); // Alpha: Beta, then the sections Overview and It's Methods
        QCOMPARE(list->rowCount(), 6);
        QCOMPARE(list->cellText(1, 0), QStringLiteral("Beta"));
        QCOMPARE(list->cellText(2, 0), QStringLiteral("Overview"));
        QCOMPARE(list->cellText(3, 0), QStringLiteral("It's Methods"));
        QVERIFY(!list->isExpandable(2));
        QVERIFY(list->isExpandable(3));
        {
            // Selected without navigating: the window does not hear of it.
            const QSignalBlocker quiet(list);
            list->setSelectedRow(1);
        }

        // The rows as the owner paints them, without the keyboard's focus frame over them.
        list->clearFocus();
        const QImage image = list->grab().toImage();
        const int h = 28;
        auto pixel = [&](int x, int row) { return image.pixelColor(x, row * h + h / 2); };
        QVERIFY2(nearColour(pixel(200, 0), 0x2596BE), qPrintable(pixel(200, 0).name()));
        QVERIFY2(nearColour(pixel(200, 2), section), qPrintable(pixel(200, 2).name()));
        // The empty area below the rows is blue too.
        QVERIFY(nearColour(image.pixelColor(200, image.height() - 3), 0x2596BE));
        // The selected node row (depth 1): a white band from x = 10, blue to its left.
        QVERIFY2(nearColour(pixel(5, 1), 0x2596BE), qPrintable(pixel(5, 1).name()));
        QVERIFY2(nearColour(pixel(14, 1), 0xFFFFFF), qPrintable(pixel(14, 1).name()));
        QVERIFY(nearColour(pixel(225, 1), 0xFFFFFF));
        QVERIFY(nearColour(image.pixelColor(200, h + 1), 0x2596BE)); // above the band

        // Chevrons: Alpha is open (pointing down), It's Methods closed (pointing right).
        const QRectF widget = list->disclosureRect(0);
        auto inked = [&](int row, QPointF at, quint32 ink) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (nearColour(image.pixelColor(int(at.x()) + dx, row * h + int(at.y()) + dy),
                                   ink, 60))
                        return true;
            return false;
        };
        // A chevron pointing down has ink at its upper left corner; one pointing right at
        // its lower left corner; neither has ink where the other has.
        auto upperLeft = [](const QRectF& w) {
            return QPointF(w.x() + 2.5, w.y() + 0.3 * w.height());
        };
        auto lowerLeft = [](const QRectF& w) {
            return QPointF(w.x() + 0.3 * w.width() + 0.5, w.y() + w.height() - 2.5);
        };
        QVERIFY(inked(0, upperLeft(widget), 0xFFFFFF));
        QVERIFY(!inked(0, lowerLeft(widget), 0xFFFFFF));
        const QRectF sectionWidget = list->disclosureRect(3);
        const quint32 sectionInk = mode == QLatin1String("Dark") ? 0xFFFFFF : 0x333333;
        QVERIFY(inked(3, lowerLeft(sectionWidget), sectionInk));
        QVERIFY(!inked(3, upperLeft(sectionWidget), sectionInk));

        // Icons: once the renderer is ready every node row shows one before its text.
        const int iconX = list->textX(0, 0);
        bool iconInk = false;
        for (int x = iconX; x < iconX + 16 && !iconInk; ++x)
            iconInk = nearColour(pixel(x, 0), 0xFFFFFE, 30);
        QVERIFY(iconInk);
    }

    // Each key as the user presses it on the tree: the row selected, whether Alpha is open,
    // and whether the page took the focus. A key the tree does not take goes to the list's
    // own handling, which changes none of these after the first key.
    void keysFollowTheirTable() {
        auto window = loadedWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        ListBox* list = tree(*window);
        auto* page = viewer(*window);
        auto press = [&](Qt::Key key) {
            list->setFocus();
            QTest::keyClick(list, key);
        };
        auto pageHasFocus = [&] {
            return page->isAncestorOf(QApplication::focusWidget()) || page->hasFocus();
        };
        // Nothing selected: the tree leaves the key to the list (which may pick a row).
        press(Qt::Key_Left);
        QVERIFY(!list->isExpanded(0));
        {
            // Selected without navigating: the window does not hear of it.
            const QSignalBlocker quiet(list);
            list->setSelectedRow(0);
        }

        struct Step {
            Qt::Key key;
            const char* what;
            int selected;
            bool alphaOpen;
            bool pageFocused = false;
        };
        const Step steps[] = {
            {Qt::Key_Right, "opens", 0, true},
            {Qt::Key_Right, "already open", 0, true},
            {Qt::Key_Left, "closes", 0, false},
            {Qt::Key_Left, "a root has no parent", 0, false},
            {Qt::Key_Space, "opens", 0, true},
            {Qt::Key_Space, "closes", 0, false},
            {Qt::Key_Up, "first row", 0, false},
            {Qt::Key_Return, "Alpha has a page", 0, false, true},
            {Qt::Key_A, "any other key", 0, false},
            {Qt::Key_Down, "next row", 1, false},
            {Qt::Key_Space, "Empty cannot open", 1, false},
            {Qt::Key_Right, "nor by the right arrow", 1, false},
            {Qt::Key_Return, "and has no page", 1, false},
            {Qt::Key_Down, "next row", 2, false},
            {Qt::Key_Down, "last row", 2, false},
            // A key the tree took does not also move the list's selection.
            {Qt::Key_Up, "row above", 1, false},
        };
        for (const Step& step : steps) {
            press(step.key);
            const QByteArray where = QKeySequence(step.key).toString().toUtf8() + QByteArray(": ") +
                                     QByteArray(step.what);
            QVERIFY2(list->selectedRow() == step.selected, where.constData());
            QVERIFY2(list->isExpanded(0) == step.alphaOpen, where.constData());
            QVERIFY2(pageHasFocus() == step.pageFocused, where.constData());
        }
    }

    // Ten Down presses 50 ms apart, each while the page switch of the one before is under way:
    // every press moves one row, and the last row's page is the one that stays.
    void fastKeysLoseNoMove() {
        std::vector<ReleaseRow> rows;
        for (qint64 id = 1; id <= 12; ++id)
            rows.push_back({id, std::nullopt, "Row " + QByteArray::number(id),
                            "<p>Page of row " + QByteArray::number(id) + ".</p>"});
        const QString file = folder.filePath(QStringLiteral("Twelve.sqlite"));
        writeReleaseRows(file, rows);
        auto window = openWindow(file);
        QVERIFY(EventWaits::until([&] {
            return pages(*window)->currentIndex() == windowMain::PanelHome &&
                   window->findChild<QWebEngineView*>(QStringLiteral("viewer"));
        }));
        ManualClock clock; // after the load: the loader hands over through a deferred call
        ListBox* list = tree(*window);
        list->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Page of row 1.")));
        list->setFocus();
        for (int press = 0; press < 10; ++press) {
            QTest::keyClick(list, Qt::Key_Down);
            for (int passed = 0; passed < 50; passed += TesselAnimator::tickMilliseconds) {
                clock.advanceMilliseconds(TesselAnimator::tickMilliseconds);
                TesselAnimator::tickPlaying();
            }
        }
        QCOMPARE(selectedRowText(*window), QStringLiteral("Row 11"));
        QVERIFY(showsPage(*window, clock, QStringLiteral("Page of row 11.")));
        QCOMPARE(selectedRowText(*window), QStringLiteral("Row 11"));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Row 11"));
    }

    // The handle between the tree and the page widens the tree, within bounds; the width is
    // remembered for the next window. A name the tree cuts short shows whole in a tooltip.
    void theSidebarWidensIsRememberedAndShowsCutNames() {
        const QString file = folder.filePath(QStringLiteral("Long.sqlite"));
        writeReleaseRows(
            file, {{1, std::nullopt, "A very long category name that no narrow tree can show whole",
                    "<p>Long</p>"},
                   {2, std::nullopt, "Short", "<p>Short</p>"}});
        auto window = fixture->loadedWindow(file);
        QVERIFY(window);
        auto* handle = WidgetTesting::control<QWidget>(*window, "sidebarHandle");
        const int treeWidth = tree(*window)->width();
        const int pageLeft = pages(*window)->x();
        const int pageRight = pages(*window)->geometry().right();
        const QRect tipRow = tree(*window)->visualRect(tree(*window)->model()->index(0, 0));
        const auto tipAt = [&](const QRect& row) {
            QHelpEvent help(QEvent::ToolTip, row.center(),
                            tree(*window)->viewport()->mapToGlobal(row.center()));
            QApplication::sendEvent(tree(*window)->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(tree(*window)->visualRect(tree(*window)->model()->index(1, 0))), QString());
        QCOMPARE(tipAt(tipRow),
                 QStringLiteral("A very long category name that no narrow tree can show whole"));

        const QPoint grip(SidebarHandle::Width / 2, 300);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(100, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(100, 0));
        QCOMPARE(tree(*window)->width(), treeWidth + 100);
        QCOMPARE(pages(*window)->x(), pageLeft + 100);
        QCOMPARE(pages(*window)->geometry().right(), pageRight);
        QCOMPARE(fixture->settings->Value(QStringLiteral("windowMain.sidebarWidth")).toInt(),
                 treeWidth + 100);
        auto next = openWindow({});
        QCOMPARE(tree(*next)->width(), treeWidth + 100);

        // Never so wide that the page has no room.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(2000, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(2000, 0));
        QVERIFY(pages(*window)->width() >= 480);
    }

    // A link to a node deep in the tree: its ancestors open and it shows through one switch.
    void choosingADeepNodeOpensItsAncestorsAndShowsIt() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        tree(*window)->setSelectedRow(rowNamed(*window, QStringLiteral("Links")));
        QVERIFY(showsPage(*window, clock, [](const QString& text) {
            return text.contains(QLatin1String("gamma"));
        }));
        const PanelSwitches switches(*window);
        QVERIFY(WebViewTesting::clickElement(viewer(*window), QStringLiteral("toGamma")));
        QVERIFY(EventWaits::until([] { return TesselAnimator::anyPlaying(); }));
        // On its way: the page shown stays until the panel has closed.
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Links"));

        ListBox* list = tree(*window);
        QCOMPARE(list->cellText(1, 0), QStringLiteral("Beta"));
        QVERIFY(list->isExpanded(0));
        QVERIFY(list->isExpanded(1));
        QCOMPARE(selectedRowText(*window), QStringLiteral("Gamma"));

        const int fullHeight = window->height() - pages(*window)->y();
        QVERIFY(runAnimations(clock, [&] {
            return breadcrumb(*window) == QLatin1String("Home > Alpha > Beta > Gamma");
        }));
        // Past the collapse: the panel is closed and shows the new page.
        QCOMPARE(pages(*window)->height(), 0);
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelViewer));
        QVERIFY(
            !WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint")->isHidden());
        QVERIFY(showsPage(*window, clock, QStringLiteral("Gamma page")));
        QCOMPARE(pages(*window)->height(), fullHeight);
        QCOMPARE(pages(*window)->geometry().bottom(), window->rect().bottom());
        // One switch, not a second one started by the tree's selection.
        QCOMPARE(switches.count(), 1);
    }

    // Choosing the row of the page shown, after one of its sections: only a scroll to the
    // top, no switch. A node without page or sections shows the home panel.
    void choosingTheShownNodeAgainOnlyScrolls() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        ListBox* list = tree(*window);
        list->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        list->setExpanded(0, true);
        list->setSelectedRow(rowNamed(*window, QStringLiteral("It's Methods")));
        QVERIFY(WebViewTesting::waitForScroll(viewer(*window), [](double y) { return y > 100; }));

        const PanelSwitches switches(*window);
        list->setSelectedRow(0);
        QVERIFY(!TesselAnimator::anyPlaying());
        QVERIFY(WebViewTesting::waitForScrollTo(viewer(*window), 0));
        QCOMPARE(switches.count(), 0);
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelViewer));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));

        list->setSelectedRow(rowNamed(*window, QStringLiteral("Empty")));
        QVERIFY(runAnimations(clock));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelHome));
        QVERIFY(
            WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint")->isHidden());
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Empty"));
        // No page is shown any more: Alpha comes back through a switch of its own.
        list->setSelectedRow(0);
        QVERIFY(TesselAnimator::anyPlaying());
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        QCOMPARE(switches.count(), 2);
    }

    void leftArrowOnASectionReturnsToItsNode() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        ListBox* list = tree(*window);
        list->setExpanded(0, true);
        const int overview = rowNamed(*window, QStringLiteral("Overview"));
        list->setSelectedRow(overview); // shows Alpha's page directly
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelViewer));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Left);
        QCOMPARE(list->selectedRow(), 0);
        QVERIFY(runAnimations(clock));
        QCOMPARE(selectedRowText(*window), QStringLiteral("Alpha"));
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Alpha"));
        QCOMPARE(pages(*window)->currentIndex(), int(windowMain::PanelViewer));
    }

    void pagesAreComposedStyledAndHighlighted() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
            ->setSearchText(QStringLiteral("markers, Alpha"));
        tree(*window)->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        QCOMPARE(evaluate(viewer(*window),
                          QStringLiteral("document.documentElement.getAttribute('data-bs-theme')"))
                     .toString(),
                 QStringLiteral("light"));
        QCOMPARE(evaluate(viewer(*window), QStringLiteral("typeof Mark")).toString(),
                 QStringLiteral("function"));
        // Bootstrap's variables and reboot rules are in force.
        QCOMPARE(
            evaluate(viewer(*window), QStringLiteral("getComputedStyle(document.documentElement)"
                                                     ".getPropertyValue('--bs-blue').trim()"))
                .toString(),
            QStringLiteral("#0d6efd"));
        QCOMPARE(evaluate(viewer(*window), QStringLiteral("getComputedStyle(document.body).margin"))
                     .toString(),
                 QStringLiteral("0px"));
        // The highlights are marked by the page's own script once it has loaded.
        QVERIFY(EventWaits::until([&] {
            return evaluate(
                       viewer(*window),
                       QStringLiteral("Array.from(document.querySelectorAll('.text-bg-warning'))"
                                      ".map(e => e.textContent).join('|')"))
                .toString()
                .contains(QLatin1String("markers"));
        }));
        QVERIFY(evaluate(viewer(*window),
                         QStringLiteral("document.querySelectorAll('.text-bg-warning').length"))
                    .toInt() >= 2);
        // The page comes from a file of the private folder.
        const QFileInfo file(viewer(*window)->url().toLocalFile());
        QVERIFY(file.isFile());
        QCOMPARE(file.absolutePath(), pageFolder());
    }

    void hostileSearchTextAndSectionKeysDoNotBreakThePage() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
            ->setSearchText(QStringLiteral("</script><b id=\"x\">bold</b>\"'\\"));
        ListBox* list = tree(*window);
        list->setExpanded(0, true);
        const int methods = rowNamed(*window, QStringLiteral("It's Methods"));
        QVERIFY(methods > 0);
        list->setSelectedRow(methods); // loads Alpha's page and scrolls once it has loaded
        QVERIFY(waitForText(viewer(*window), QStringLiteral("Alpha page")));
        QCOMPARE(evaluate(viewer(*window), QStringLiteral("document.querySelectorAll('b').length"))
                     .toInt(),
                 0);
        QCOMPARE(evaluate(viewer(*window), QStringLiteral("typeof Mark")).toString(),
                 QStringLiteral("function"));
        QVERIFY(WebViewTesting::waitForScroll(viewer(*window), [](double y) { return y > 100; }));

        // Another section of the page shown scrolls there without loading the page again.
        QSignalSpy loads(viewer(*window), &QWebEngineView::loadStarted);
        list->setSelectedRow(rowNamed(*window, QStringLiteral("Overview")));
        QVERIFY(WebViewTesting::waitForScroll(viewer(*window), [](double y) { return y < 100; }));
        QCOMPARE(loads.count(), 0);
        // Neither section is left waiting for a later load of the page: the page drawn again
        // for a new query keeps the reader's place.
        QSignalSpy loaded(viewer(*window), &QWebEngineView::loadFinished);
        QTest::keyClicks(WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")->fieldSearch(),
                         QStringLiteral(",markers"));
        clock.advanceMilliseconds(1000);
        QVERIFY(loaded.wait(20000));
        QVERIFY(WebViewTesting::scrollY(viewer(*window)) < 100);
    }

    // Every page comes from the same file; a new page must not take over the offset the
    // engine remembers for it.
    void aNewPageOpensAtItsTop() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        ListBox* list = tree(*window);
        list->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        QVERIFY(
            evaluate(viewer(*window), QStringLiteral("window.scrollTo(0, 4000); window.scrollY"))
                .toDouble() > 3000);
        list->setExpanded(0, true);
        list->setSelectedRow(rowNamed(*window, QStringLiteral("Beta")));
        QVERIFY(showsPage(*window, clock, QStringLiteral("Beta page")));
        QVERIFY(EventWaits::untilSignalled(viewer(*window), &QWebEngineView::loadFinished, [&] {
            return evaluate(viewer(*window), QStringLiteral("document.readyState")) ==
                   QStringLiteral("complete");
        }));
        QCOMPARE(evaluate(viewer(*window), QStringLiteral("window.scrollY")).toDouble(), 0.0);
    }

    void webLinksGoToTheSystemBrowserOnly() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        tree(*window)->setSelectedRow(rowNamed(*window, QStringLiteral("Links")));
        QVERIFY(showsPage(*window, clock, QStringLiteral("web")));
        const QUrl page = viewer(*window)->url();
        QVERIFY(WebViewTesting::clickElement(viewer(*window), QStringLiteral("web")));
        QVERIFY(EventWaits::until([&] { return fixture->desktop->openedUrls.size() == 1; }));
        QCOMPARE(fixture->desktop->openedUrls.first(),
                 QUrl(QStringLiteral("http://example.com/elsewhere")));
        QCOMPARE(viewer(*window)->url(), page);
        // The scheme is not case-sensitive.
        QVERIFY(WebViewTesting::clickElement(viewer(*window), QStringLiteral("loud")));
        QVERIFY(EventWaits::until([&] { return fixture->desktop->openedUrls.size() == 2; }));
        QCOMPARE(fixture->desktop->openedUrls.last(), QUrl(QStringLiteral("https://example.com/")));
        QCOMPARE(viewer(*window)->url(), page);
    }

    void choosingDarkRecoloursEverythingAtOnce() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        tree(*window)->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        auto* settingsButton =
            WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonSettings");

        WidgetTesting::click(settingsButton, clock);
        QCOMPARE(fixture->desktop->menus.size(), 1);
        const QList<PopUpMenuItem> menu = fixture->desktop->menus.first();
        QStringList captions;
        for (const PopUpMenuItem& item : menu)
            captions << item.caption;
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Color Mode"), QStringLiteral("Auto"),
                              QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("-"),
                              QStringLiteral("About"), QStringLiteral("Check for Updates"),
                              QStringLiteral("-"), QStringLiteral("Visit Tesselware Solutions")}));
        QVERIFY(!menu[0].enabled);
        QVERIFY(menu[1].checked);
        QVERIFY(!menu[3].checked);
        QCOMPARE(menu[2].tag, QStringLiteral("colorMode"));

        fixture->desktop->menuChoice = QStringLiteral("Dark");
        WidgetTesting::click(settingsButton, clock);
        QCOMPARE(fixture->settings->Value(QStringLiteral("colorMode")).toString(),
                 QStringLiteral("Dark"));
        QCOMPARE(WidgetTesting::control<QWidget>(*window, "rectHeader")
                     ->palette()
                     .color(QPalette::Window),
                 QColor(0x33, 0x33, 0x33));
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelBreadcrumb")
                     ->palette()
                     .color(QPalette::WindowText),
                 QColor(0xEE, 0xEE, 0xEE));
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelTitle")
                     ->palette()
                     .color(QPalette::WindowText),
                 QColor(0xFF, 0xFF, 0xFE));
        // Forward has nowhere to go: it fades into the dark header.
        QCOMPARE(WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonForward")
                     ->BackgroundColor(),
                 TesselColorPair(QColor(0x4A, 0x5A, 0x62)));
        QVERIFY(EventWaits::until([&] {
            return evaluate(
                       viewer(*window),
                       QStringLiteral("document.documentElement.getAttribute('data-bs-theme')")) ==
                   QStringLiteral("dark");
        }));
        tree(*window)->setExpanded(0, true);
        const QImage rows = tree(*window)->grab().toImage();
        QVERIFY(nearColour(rows.pixelColor(200, 2 * 28 + 14), 0x121212));

        fixture->desktop->menuChoice.clear();
        WidgetTesting::click(settingsButton, clock);
        QVERIFY(fixture->desktop->menus.last()[3].checked);
        QVERIFY(!fixture->desktop->menus.last()[1].checked);

        // About, updates and the web site go where they belong.
        int about = 0;
        int updates = 0;
        window->setShowAbout([&](QWidget*) { ++about; });
        window->setCheckForUpdates([&] { ++updates; });
        fixture->desktop->menuChoice = QStringLiteral("About");
        WidgetTesting::click(settingsButton, clock);
        fixture->desktop->menuChoice = QStringLiteral("Check for Updates");
        WidgetTesting::click(settingsButton, clock);
        fixture->desktop->menuChoice = QStringLiteral("Visit Tesselware Solutions");
        WidgetTesting::click(settingsButton, clock);
        QCOMPARE(about, 1);
        QCOMPARE(updates, 1);
        QCOMPARE(fixture->desktop->openedUrls.size(), 1);
    }

    // A colour mode chosen in one window is that window's: another one in "Auto" stays so at
    // the next change of the desktop's look. A window opened later starts with the new mode.
    void eachWindowKeepsItsOwnColourMode() {
        ManualClock clock;
        auto chooser = openWindow({});
        auto other = openWindow({});
        auto headerOf = [](const windowMain& window) {
            return WidgetTesting::control<QWidget>(window, "rectHeader")
                ->palette()
                .color(QPalette::Window);
        };
        const QColor light = headerOf(*other);
        fixture->desktop->menuChoice = QStringLiteral("Dark");
        WidgetTesting::click(
            WidgetTesting::control<TesselMaterialIconsButton>(*chooser, "buttonSettings"), clock);
        QCOMPARE(headerOf(*chooser), QColor(0x33, 0x33, 0x33));
        QEvent paletteChange(QEvent::PaletteChange);
        QApplication::sendEvent(other.get(), &paletteChange);
        QCOMPARE(headerOf(*other), light);
        auto later = openWindow({});
        QCOMPARE(headerOf(*later), QColor(0x33, 0x33, 0x33));
    }

    // Without a portal the toolkit's palette carries the desktop's appearance: "Auto" follows
    // it while the window is open.
    void autoFollowsThePaletteWithoutAPortal() {
        fixture->desktop.reset();
        System system{QDBusConnection(QStringLiteral("no bus"))}; // no portal answers
        System::setInstance(&system);
        const QPalette desktop = QApplication::palette();
        const auto restore = qScopeGuard([&] {
            QApplication::setPalette(desktop);
            System::setInstance(nullptr);
        });
        auto paletteOf = [](QColor window, QColor text) {
            QPalette palette;
            palette.setColor(QPalette::Window, window);
            palette.setColor(QPalette::WindowText, text);
            return palette;
        };
        QApplication::setPalette(paletteOf(QColor(0x20, 0x20, 0x20), QColor(0xF0, 0xF0, 0xF0)));
        auto window = openWindow({});
        auto waitText = [&] {
            return WidgetTesting::control<QLabel>(*window, "labelWait")
                ->palette()
                .color(QPalette::WindowText);
        };
        QCOMPARE(waitText(), QColor(0xFF, 0xFF, 0xFE));
        QApplication::setPalette(paletteOf(QColor(0xF0, 0xF0, 0xF0), QColor(0x20, 0x20, 0x20)));
        // The application tells its windows from its event loop, which a test does not run.
        QEvent paletteChange(QEvent::ApplicationPaletteChange);
        QApplication::sendEvent(window.get(), &paletteChange);
        QCOMPARE(waitText(), QColor(0x00, 0x00, 0x01));
        QVERIFY(nearColour(window->grab().toImage().pixelColor(300, 300), 0xFFFFFF));
    }

    // Painting asks the appearance at every row: the answer must come without a call to the
    // desktop's portal, and still follow the portal when the desktop changes it.
    void autoFollowsThePortalWithoutAskingItWhilePainting() {
        FakePortal portal;
        QVERIFY(portal.isRunning());
        fixture->desktop.reset();
        System system(portal.clientBus());
        System::setInstance(&system);
        const auto restore = qScopeGuard([] { System::setInstance(nullptr); });
        const int asked = portal.readCalls();
        QCOMPARE(asked, 2); // appearance and motion, once each

        auto window = loadedWindow(); // "Auto"
        QVERIFY(window);
        tree(*window)->setExpanded(0, true);
        auto background = [&] { return window->grab().toImage().pixelColor(300, 60); };
        for (int paint = 0; paint < 5; ++paint) {
            QVERIFY(nearColour(background(), 0xFFFFFF));
            tree(*window)->grab();
        }
        QCOMPARE(portal.readCalls(), asked);

        // The desktop turns dark: the controls follow at once, the painted rows at their next
        // paint, the page with them.
        portal.setColorScheme(1);
        QVERIFY(EventWaits::until([&] {
            return WidgetTesting::control<QWidget>(*window, "rectHeader")
                       ->palette()
                       .color(QPalette::Window) == QColor(0x33, 0x33, 0x33);
        }));
        QVERIFY(nearColour(background(), 0x121212));
        QCOMPARE(portal.readCalls(), asked);
    }

    // Windows opened one after another cascade from the stored place instead of covering each
    // other; Ctrl+W closes a window.
    void newWindowsCascadeAndCtrlWClosesOne() {
        fixture->settings->setValue(QStringLiteral("windowMain.bounds"),
                                    QStringLiteral(R"({"left":100,"top":50,"width":1000.0,)"
                                                   R"("height":700.0})"));
        auto first = openWindow({});
        auto second = openWindow({});
        auto third = openWindow({});
        const int step = windowMain::CascadeStep;
        QCOMPARE(first->geometry().topLeft(), QPoint(100, 50));
        QCOMPARE(second->geometry().topLeft(), QPoint(100 + step, 50 + step));
        QCOMPARE(third->geometry().topLeft(), QPoint(100 + 2 * step, 50 + 2 * step));

        second->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second.get()));
        QTest::keyClick(second.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!second->isVisible());
        QVERIFY(first->isVisible() && third->isVisible());
    }

    void boundsAreSavedOnMoveAndResize() {
        auto window = openWindow({});
        window->move(120, 80);
        window->resize(1000, 700);
        const auto saved = [&] {
            return fixture->settings->Value(QStringLiteral("windowMain.bounds")).toString();
        };
        const auto expected = [&] {
            return QStringLiteral("{\"left\":%1,\"top\":%2,\"width\":1000.0,\"height\":700.0,"
                                  "\"maximized\":false,\"minimized\":false}")
                .arg(window->geometry().x())
                .arg(window->geometry().y());
        };
        QVERIFY(EventWaits::until([&] {
            return fixture->settings->HasKey(QStringLiteral("windowMain.bounds")) &&
                   saved() == expected();
        }));
    }

    void savedBoundsAreRestored_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("maximized");
        const QRect centred(QRect(0, 0, 1920, 1080).center() - QPoint(475, 338), QSize(950, 676));
        QTest::newRow("inside a display")
            << R"({"left":100,"top":50,"width":1000.0,"height":700.0})" << QRect(100, 50, 1000, 700)
            << false;
        QTest::newRow("below the minimum")
            << R"({"left":100,"top":50,"width":300.0,"height":200.0})" << QRect(100, 50, 950, 675)
            << false;
        QTest::newRow("on a vanished display, larger than the one left")
            << R"({"left":2500,"top":100,"width":2000.0,"height":900.0})"
            << QRect(0, 100, 1920, 900) << false;
        QTest::newRow("maximised")
            << R"({"left":10,"top":10,"width":950,"height":675,"maximized":true})"
            << QRect(10, 10, 950, 675) << true;
        QTest::newRow("not JSON") << "{\"left\":" << centred << false;
        QTest::newRow("missing top")
            << R"({"left":10,"width":950,"height":675})" << centred << false;
    }

    void savedBoundsAreRestored() {
        QFETCH(QString, saved);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);
        fixture->settings->setValue(QStringLiteral("windowMain.bounds"), saved);
        windowMain window({}, *fixture->settings, System::instance());
        QCOMPARE(window.windowState().testFlag(Qt::WindowMaximized), maximized);
        if (!maximized)
            QCOMPARE(window.geometry(), expected);
    }

    void printingGoesThroughThePrintPanel() {
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock; // after the load: the loader hands over through a deferred call
        tree(*window)->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        auto* printButton =
            WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint");
        WidgetTesting::click(printButton, clock); // cancelled in the panel
        QCOMPARE(fixture->desktop->printPanels, 1);
        fixture->desktop->printToFile = folder.filePath(QStringLiteral("page.pdf"));
        QSignalSpy finished(viewer(*window), &QWebEngineView::printFinished);
        WidgetTesting::click(printButton, clock);
        QCOMPARE(fixture->desktop->printPanels, 2);
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.first().first().toBool());
        QVERIFY(QFileInfo(fixture->desktop->printToFile).size() > 1000);

        // Closing the window while a page is being printed lets the job finish first.
        fixture->desktop->printToFile = folder.filePath(QStringLiteral("while-closing.pdf"));
        QSignalSpy second(viewer(*window), &QWebEngineView::printFinished);
        WidgetTesting::click(printButton, clock);
        QVERIFY(!window->close());
        QVERIFY(window->isHidden());
        QVERIFY(second.wait(30000));
        QVERIFY(QFileInfo(fixture->desktop->printToFile).size() > 1000);
        // And a window destroyed outright waits for its job.
        window->show();
        fixture->desktop->printToFile = folder.filePath(QStringLiteral("while-destroying.pdf"));
        WidgetTesting::click(printButton, clock);
        window.reset();
        QVERIFY(QFileInfo(fixture->desktop->printToFile).size() > 1000);
    }

    // Paper is white whatever the window's mode; the page on screen takes its mode back.
    void aDarkWindowPrintsOnWhite() {
        fixture->settings->setValue(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        const auto automatic = qScopeGuard([&] {
            fixture->settings->setValue(QStringLiteral("colorMode"), QStringLiteral("Auto"));
        });
        auto window = loadedWindow();
        QVERIFY(window);
        ManualClock clock;
        tree(*window)->setSelectedRow(0);
        QVERIFY(showsPage(*window, clock, QStringLiteral("Alpha page")));
        const auto theme = [&] {
            return WebViewTesting::evaluate(
                viewer(*window), QStringLiteral("document.documentElement.dataset.bsTheme"));
        };
        QCOMPARE(theme(), QVariant(QStringLiteral("dark")));
        fixture->desktop->printToFile = folder.filePath(QStringLiteral("dark.pdf"));
        QSignalSpy finished(viewer(*window), &QWebEngineView::printFinished);
        WidgetTesting::click(
            WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint"), clock);
        QVERIFY(finished.wait(30000));
        QFile printed(fixture->desktop->printToFile);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const std::vector<QImage> sheets = PrintedPages::pictures(printed.readAll());
        QVERIFY(!sheets.empty());
        for (const QImage& sheet : sheets)
            QVERIFY2(PrintedPages::meanLightness(sheet) > 200,
                     qPrintable(QString::number(PrintedPages::meanLightness(sheet))));
        QVERIFY(EventWaits::until([&] { return theme() == QVariant(QStringLiteral("dark")); }));
    }
};

LOREBOOK_TEST_MAIN_WITH(WindowMainTest, PageEngine::prepare())
#include "tst_windowmain.moc"
