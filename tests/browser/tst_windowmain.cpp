// The browser window on real release files, with the real web view. One executable, because
// every start of the web engine costs seconds.
#include "CategoryRows.h"
#include "Clock.h"
#include "FakePortal.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "TesselAnimatorControl.h"
#include "TesselMaterialIconsButton.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "WindowTestSupport.h"
#include "windowMain.h"

#include "ReleaseGenerator.h"
#include "ReleaseScheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

using WidgetTesting::nearColour;
using WindowTestSupport::evaluate;
using WindowTestSupport::runAnimations;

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
    std::unique_ptr<WindowTestSupport::WindowFixture> fixture;

    std::unique_ptr<windowMain> openWindow(const QString& file) {
        return fixture->openWindow(file);
    }

    std::unique_ptr<windowMain> loadedWindow() { return fixture->loadedWindow(release); }

    int rowNamed(windowMain& window, const QString& text) {
        for (int row = 0;
             row < WidgetTesting::control<ListBox>(window, "listCategories")->rowCount(); ++row)
            if (WidgetTesting::control<ListBox>(window, "listCategories")->cellText(row, 0) == text)
                return row;
        return -1;
    }

    bool waitForPage(windowMain& window, const char* text) {
        return QTest::qWaitFor(
            [&] {
                return evaluate(WidgetTesting::control<QWebEngineView>(window, "viewer"),
                                QStringLiteral("document.body ? "
                                               "document.body.innerText : ''"))
                    .toString()
                    .contains(QLatin1String(text));
            },
            20000);
    }

private Q_SLOTS:
    void initTestCase() { release = writeFixture(folder.path()); }

    void init() {
        fixture = std::make_unique<WindowTestSupport::WindowFixture>(
            QStringLiteral("com.tesselware.browsertest"));
    }

    void cleanup() { fixture.reset(); }

    void opensOnTheLoadingPageThenListsTheRoots() {
        ManualClock clock;
        auto window = openWindow(release);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tesselware Documentation [Sample]"));
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelTitle")->text(),
                 window->windowTitle());
        QCOMPARE(window->minimumSize(), QSize(950, 675));
        // The minimum width and the design height.
        QCOMPARE(window->size(), QSize(950, 676));
        // The tree comes first: the page viewer, and the web engine behind it, start by
        // themselves once the tree has been painted.
        auto* tree = WidgetTesting::control<ListBox>(*window, "listCategories");
        bool viewerBeforeTree = false;
        connect(tree->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            viewerBeforeTree = viewerBeforeTree || window->findChild<QWebEngineView*>() != nullptr;
        });
        // The loader hands the tree over through a deferred call, on the manual clock.
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock.advanceMilliseconds(1);
                return WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex() ==
                       1;
            },
            20000));
        QVERIFY(!viewerBeforeTree);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWebEngineView*>(QStringLiteral("viewer")),
                                 20000);
        QCOMPARE(WidgetTesting::control<ListBox>(*window, "listCategories")->rowCount(), 3);
        QCOMPARE(WidgetTesting::control<ListBox>(*window, "listCategories")->cellText(0, 0),
                 QStringLiteral("Alpha"));
        QVERIFY(WidgetTesting::control<ListBox>(*window, "listCategories")->isExpandable(0));
        QVERIFY(!WidgetTesting::control<ListBox>(*window, "listCategories")->isExpandable(1));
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
        QTRY_COMPARE_WITH_TIMEOUT(
            WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 1, 20000);
        QCOMPARE(WidgetTesting::control<ListBox>(*window, "listCategories")->rowCount(), 3);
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
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock.advanceMilliseconds(1);
                return WidgetTesting::control<QProgressBar>(*window, "progressWait")->isHidden();
            },
            20000));
        // Nothing will be shown: the web engine is not started for it.
        clock.advanceMilliseconds(1000);
        QCoreApplication::processEvents();
        QVERIFY(!window->findChild<QWebEngineView*>());
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 0);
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
        QVERIFY(!window->hasLoader());
        // A hand-over already on its way must reach nobody.
        ManualClock clock;
        clock.advanceMilliseconds(10);
        QCoreApplication::processEvents();
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 0);
        QCOMPARE(WidgetTesting::control<ListBox>(*window, "listCategories")->rowCount(), 0);
    }

    void everyWindowHasItsOwnPageFile() {
        auto first = openWindow({});
        auto second = openWindow({});
        QVERIFY(!first->tempPath().isEmpty());
        QVERIFY(first->tempPath() != second->tempPath());
        QCOMPARE(QFileInfo(first->tempPath()).absolutePath(),
                 QFileInfo(second->tempPath()).absolutePath());
        QCOMPARE(QFileInfo(QFileInfo(first->tempPath()).absolutePath()).fileName(),
                 QStringLiteral("com.tesselware.docs"));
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

        const QRect panel = WidgetTesting::control<QStackedWidget>(*window, "pages")->geometry();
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
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->geometry().bottom(),
                 window->rect().bottom());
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
        // The window's own background shows through the home panel.
        const QImage whole = window->grab().toImage();
        QVERIFY2(nearColour(whole.pixelColor(300, 60), background),
                 qPrintable(whole.pixelColor(300, 60).name()));
        ListBox* list = WidgetTesting::control<ListBox>(*window, "listCategories");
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
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        ListBox* list = WidgetTesting::control<ListBox>(*window, "listCategories");
        auto* viewer = WidgetTesting::control<QWebEngineView>(*window, "viewer");
        auto press = [&](Qt::Key key) {
            list->setFocus();
            QTest::keyClick(list, key);
        };
        auto pageHasFocus = [&] {
            return viewer->isAncestorOf(QApplication::focusWidget()) || viewer->hasFocus();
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

    // A link to a node deep in the tree: its ancestors open and it shows through one switch.
    void choosingADeepNodeOpensItsAncestorsAndShowsIt() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<ListBox>(*window, "listCategories")
            ->setSelectedRow(rowNamed(*window, QStringLiteral("Links")));
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "gamma"));
        const auto links = window->lastSelectedNode();
        evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                 QStringLiteral("document.getElementById('toGamma').click(); 1"));
        QTRY_VERIFY_WITH_TIMEOUT(WindowTestSupport::animating(window->panelAnimation()), 10000);
        QVERIFY(!window->lastSelectedNode()); // on its way

        ListBox* list = WidgetTesting::control<ListBox>(*window, "listCategories");
        QCOMPARE(list->cellText(1, 0), QStringLiteral("Beta"));
        QVERIFY(list->isExpanded(0));
        QVERIFY(list->isExpanded(1));
        QCOMPARE(list->cellText(list->selectedRow(), 0), QStringLiteral("Gamma"));
        const auto gamma = CategoryRows::nodeOf(list->rowTag(list->selectedRow()));
        QVERIFY(gamma != links);
        // One switch queued: collapse (width, height), keyframe, expansion (width, height).
        QCOMPARE(window->panelAnimation()->animator()->OperationCount(false), 5);

        const int fullHeight =
            window->height() - WidgetTesting::control<QStackedWidget>(*window, "pages")->y();
        for (int step = 0; step < 40 && window->lastSelectedNode() != gamma; ++step) {
            clock.advanceMilliseconds(10);
            window->panelAnimation()->animator()->animTimer_Action();
        }
        // Past the collapse: the panel is closed and shows the new page.
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->height(), 0);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 2);
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelBreadcrumb")->text(),
                 QStringLiteral("Home > Alpha > Beta > Gamma"));
        QCOMPARE(window->lastSelectedNode(), gamma);
        QVERIFY(
            !WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint")->isHidden());
        QVERIFY(runAnimations(*window, clock));
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->height(), fullHeight);
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->geometry().bottom(),
                 window->rect().bottom());
    }

    // Choosing the row of the page shown, after one of its sections: only a scroll to the
    // top, no switch. A node without page or sections shows the home panel.
    void choosingTheShownNodeAgainOnlyScrolls() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        ListBox* list = WidgetTesting::control<ListBox>(*window, "listCategories");
        list->setSelectedRow(0);
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "Alpha page"));
        const auto alpha = window->lastSelectedNode();
        QCOMPARE(alpha->Name, QStringLiteral("Alpha"));
        list->setExpanded(0, true);
        list->setSelectedRow(rowNamed(*window, QStringLiteral("It's Methods")));
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                                          QStringLiteral("window.scrollY"))
                                         .toDouble() > 100,
                                 10000);

        list->setSelectedRow(0);
        QCOMPARE(window->panelAnimation()->animator()->OperationCount(false), 0);
        QCOMPARE(window->lastSelectedNode(), alpha);
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                     QStringLiteral("window.scrollY"))
                .toDouble(),
            0.0, 10000);

        list->setSelectedRow(rowNamed(*window, QStringLiteral("Empty")));
        QVERIFY(runAnimations(*window, clock));
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 1);
        QVERIFY(
            WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint")->isHidden());
        QVERIFY(!window->lastSelectedNode());
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelBreadcrumb")->text(),
                 QStringLiteral("Home > Empty"));
    }

    void leftArrowOnASectionReturnsToItsNode() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        ListBox* list = WidgetTesting::control<ListBox>(*window, "listCategories");
        list->setExpanded(0, true);
        const int overview = rowNamed(*window, QStringLiteral("Overview"));
        list->setSelectedRow(overview); // shows Alpha's page directly
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 2);
        QCOMPARE(window->lastSelectedNode(), CategoryRows::nodeOf(list->rowTag(0)));
        QCOMPARE(WidgetTesting::control<QLabel>(*window, "labelBreadcrumb")->text(),
                 QStringLiteral("Home > Alpha"));

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Left);
        QCOMPARE(list->selectedRow(), 0);
        QVERIFY(runAnimations(*window, clock));
        QCOMPARE(window->lastSelectedNode(), CategoryRows::nodeOf(list->rowTag(0)));
        QCOMPARE(WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex(), 2);
    }

    void pagesAreComposedStyledAndHighlighted() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
            ->setSearchText(QStringLiteral("markers, Alpha"));
        WidgetTesting::control<ListBox>(*window, "listCategories")->setSelectedRow(0);
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "Alpha page"));
        QCOMPARE(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          QStringLiteral("document.documentElement.getAttribute('data-bs-theme')"))
                     .toString(),
                 QStringLiteral("light"));
        QCOMPARE(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          QStringLiteral("typeof Mark"))
                     .toString(),
                 QStringLiteral("function"));
        // Bootstrap's variables and reboot rules are in force.
        QCOMPARE(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          QStringLiteral("getComputedStyle(document.documentElement)"
                                         ".getPropertyValue('--bs-blue').trim()"))
                     .toString(),
                 QStringLiteral("#0d6efd"));
        QCOMPARE(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          QStringLiteral("getComputedStyle(document.body).margin"))
                     .toString(),
                 QStringLiteral("0px"));
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                     QStringLiteral("Array.from(document.querySelectorAll('.text-bg-warning'))"
                                    ".map(e => e.textContent).join('|')"))
                .toString()
                .contains(QLatin1String("markers")),
            10000);
        QVERIFY(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                         QStringLiteral("document.querySelectorAll('.text-bg-warning').length"))
                    .toInt() >= 2);
        // Each window has its own page file, in the private folder.
        QVERIFY(WidgetTesting::control<QWebEngineView>(*window, "viewer")->url().toLocalFile() ==
                window->tempPath());
        QVERIFY(window->tempPath().contains(QLatin1String("com.tesselware.docs")));
    }

    void hostileSearchTextAndSectionKeysDoNotBreakThePage() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
            ->setSearchText(QStringLiteral("</script><b id=\"x\">bold</b>\"'\\"));
        ListBox* list = WidgetTesting::control<ListBox>(*window, "listCategories");
        list->setExpanded(0, true);
        const int methods = rowNamed(*window, QStringLiteral("It's Methods"));
        QVERIFY(methods > 0);
        list->setSelectedRow(methods); // loads Alpha's page and scrolls once it has loaded
        QVERIFY(waitForPage(*window, "Alpha page"));
        QCOMPARE(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          QStringLiteral("document.querySelectorAll('b').length"))
                     .toInt(),
                 0);
        QCOMPARE(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          QStringLiteral("typeof Mark"))
                     .toString(),
                 QStringLiteral("function"));
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                                          QStringLiteral("window.scrollY"))
                                         .toDouble() > 100,
                                 10000);
        QVERIFY(window->pendingSectionAnchor().isEmpty());

        // Another section of the page shown scrolls there without loading the page again.
        QSignalSpy loads(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                         &QWebEngineView::loadStarted);
        list->setSelectedRow(rowNamed(*window, QStringLiteral("Overview")));
        QVERIFY(window->pendingSectionAnchor().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                                          QStringLiteral("window.scrollY"))
                                         .toDouble() < 100,
                                 10000);
        QCOMPARE(loads.count(), 0);
    }

    // Every page comes from the same file; a new page must not take over the offset the
    // engine remembers for it.
    void aNewPageOpensAtItsTop() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        ListBox* list = WidgetTesting::control<ListBox>(*window, "listCategories");
        list->setSelectedRow(0);
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "Alpha page"));
        QVERIFY(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                         QStringLiteral("window.scrollTo(0, 4000); window.scrollY"))
                    .toDouble() > 3000);
        list->setExpanded(0, true);
        list->setSelectedRow(rowNamed(*window, QStringLiteral("Beta")));
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "Beta page"));
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                     QStringLiteral("document.readyState"))
                .toString(),
            QStringLiteral("complete"), 10000);
        QCOMPARE(evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          QStringLiteral("window.scrollY"))
                     .toDouble(),
                 0.0);
    }

    void webLinksGoToTheSystemBrowserOnly() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<ListBox>(*window, "listCategories")
            ->setSelectedRow(rowNamed(*window, QStringLiteral("Links")));
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "web"));
        const QUrl page = WidgetTesting::control<QWebEngineView>(*window, "viewer")->url();
        evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                 QStringLiteral("document.getElementById('web').click(); 1"));
        QTRY_COMPARE_WITH_TIMEOUT(fixture->desktop->openedUrls.size(), 1, 10000);
        QCOMPARE(fixture->desktop->openedUrls.first(),
                 QUrl(QStringLiteral("http://example.com/elsewhere")));
        QCOMPARE(WidgetTesting::control<QWebEngineView>(*window, "viewer")->url(), page);
        // The scheme is not case-sensitive.
        evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                 QStringLiteral("document.getElementById('loud').click(); 1"));
        QTRY_COMPARE_WITH_TIMEOUT(fixture->desktop->openedUrls.size(), 2, 10000);
        QCOMPARE(fixture->desktop->openedUrls.last(), QUrl(QStringLiteral("https://example.com/")));
        QCOMPARE(WidgetTesting::control<QWebEngineView>(*window, "viewer")->url(), page);
    }

    void choosingDarkRecoloursEverythingAtOnce() {
        auto window = loadedWindow();
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<ListBox>(*window, "listCategories")->setSelectedRow(0);
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "Alpha page"));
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
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                     QStringLiteral("document.documentElement.getAttribute('data-bs-theme')"))
                .toString(),
            QStringLiteral("dark"), 10000);
        WidgetTesting::control<ListBox>(*window, "listCategories")->setExpanded(0, true);
        const QImage tree =
            WidgetTesting::control<ListBox>(*window, "listCategories")->grab().toImage();
        QVERIFY(nearColour(tree.pixelColor(200, 2 * 28 + 14), 0x121212));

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
        WidgetTesting::control<ListBox>(*window, "listCategories")->setExpanded(0, true);
        auto background = [&] { return window->grab().toImage().pixelColor(300, 60); };
        for (int paint = 0; paint < 5; ++paint) {
            QVERIFY(nearColour(background(), 0xFFFFFF));
            WidgetTesting::control<ListBox>(*window, "listCategories")->grab();
        }
        QCOMPARE(portal.readCalls(), asked);

        // The desktop turns dark: the controls follow at once, the painted rows at their next
        // paint, the page with them.
        portal.setColorScheme(1);
        QTRY_COMPARE_WITH_TIMEOUT(WidgetTesting::control<QWidget>(*window, "rectHeader")
                                      ->palette()
                                      .color(QPalette::Window),
                                  QColor(0x33, 0x33, 0x33), 10000);
        QVERIFY(nearColour(background(), 0x121212));
        QCOMPARE(portal.readCalls(), asked);
    }

    void boundsAreSavedOnMoveAndResize() {
        auto window = openWindow({});
        window->move(120, 80);
        window->resize(1000, 700);
        QTRY_VERIFY(fixture->settings->HasKey(QStringLiteral("windowMain.bounds")));
        QTRY_COMPARE(fixture->settings->Value(QStringLiteral("windowMain.bounds")).toString(),
                     QStringLiteral("{\"left\":%1,\"top\":%2,\"width\":1000.0,\"height\":700.0,"
                                    "\"maximized\":false,\"minimized\":false}")
                         .arg(window->geometry().x())
                         .arg(window->geometry().y()));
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
        ManualClock clock; // after the load: the loader hands over through a deferred call
        WidgetTesting::control<ListBox>(*window, "listCategories")->setSelectedRow(0);
        QVERIFY(runAnimations(*window, clock));
        QVERIFY(waitForPage(*window, "Alpha page"));
        auto* printButton =
            WidgetTesting::control<TesselMaterialIconsButton>(*window, "buttonPrint");
        WidgetTesting::click(printButton, clock); // cancelled in the panel
        QCOMPARE(fixture->desktop->printPanels, 1);
        fixture->desktop->printToFile = folder.filePath(QStringLiteral("page.pdf"));
        QSignalSpy finished(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                            &QWebEngineView::printFinished);
        WidgetTesting::click(printButton, clock);
        QCOMPARE(fixture->desktop->printPanels, 2);
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.first().first().toBool());
        QVERIFY(QFileInfo(fixture->desktop->printToFile).size() > 1000);

        // Closing the window while a page is being printed lets the job finish first.
        fixture->desktop->printToFile = folder.filePath(QStringLiteral("while-closing.pdf"));
        QSignalSpy second(WidgetTesting::control<QWebEngineView>(*window, "viewer"),
                          &QWebEngineView::printFinished);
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
};

LOREBOOK_TEST_MAIN_WITH(WindowMainTest, ReleaseScheme::registerScheme())
#include "tst_windowmain.moc"
