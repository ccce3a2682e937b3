// The application object with real windows: the opening sequence, the menu bar in every
// window, File > New, the Edit commands, activation and quitting through the application's
// own signals, and the command line. One executable, because every start of the web engine
// costs seconds.
#include "App.h"
#include "AppIdentity.h"
#include "CategoryRows.h"
#include "Clock.h"
#include "DataPaths.h"
#include "EditCommands.h"
#include "EventWaits.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "LocalReleases.h"
#include "LoopbackServer.h"
#include "MainMenuBar.h"
#include "PageEngine.h"
#include "ReleaseGenerator.h"
#include "SearchScopeSwitch.h"
#include "TesselBadge.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "VersionChecker.h"
#include "WebViewTesting.h"
#include "WidgetTesting.h"
#include "ZipFixtures.h"
#include "windowMain.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

using WebViewTesting::evaluate;

QList<windowMain*> browserWindows() {
    QList<windowMain*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<windowMain*>(widget))
            windows.append(window);
    return windows;
}

bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The desktop reports that the application became active or inactive: the user clicked it, or
// went to another program.
void desktopReports(Qt::ApplicationState state) {
    QWindowSystemInterface::handleApplicationStateChanged<
        QWindowSystemInterface::SynchronousDelivery>(state);
}

QString lorebookProgram() {
    return qEnvironmentVariable("LOREBOOK_TEST_BINARY_DIR") + QStringLiteral("/src/app/lorebook");
}

// Runs the event loop until the program quits; a quit that never comes ends it with 99 after
// half a minute, so the test fails instead of hanging.
int runEventLoop() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    return QApplication::exec();
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        // Windows a test left open go with it, so the next one counts its own; what they
        // posted, their own deferred deletion included, is seen to first.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (windowMain* window : browserWindows())
            delete window;
    }

    // The values come from the build's one version source; the package is named after them.
    void identityIsTheReleasedOne() {
        QCOMPARE(QString(AppIdentity::identifier),
                 QStringLiteral("com.tesselwaresolutions.lorebook"));
        QCOMPARE(QString(AppIdentity::productName),
                 QStringLiteral("Tesselware Documentation Viewer"));
        // One version: the text is the numbers About and the update window show.
        QCOMPARE(QString(AppIdentity::versionText), QStringLiteral("1.0.1"));
        QCOMPARE(AppIdentity::majorVersion, 1);
        QCOMPARE(AppIdentity::minorVersion, 0);
        QCOMPARE(AppIdentity::bugVersion, 1);
        QCOMPARE(AppIdentity::buildNumber, 15);
        QCOMPARE(AppIdentity::releaseStage, 3);
        QCOMPARE(AppIdentity::buildSecondsSinceEpoch, Q_INT64_C(1741492382));
    }

    void openingSequenceOpensSettingsFolderAndCatalogue() {
        TestSystem system;
        const QString downloads =
            DataPaths::userCacheFolder() + QStringLiteral("/Tesslware Downloads");
        QDir(downloads).removeRecursively();

        Application app;
        QCOMPARE(App(), &app);
        QVERIFY(app.opened());
        QVERIFY(system.messages.isEmpty());
        QCOMPARE(QFileInfo(app.settings().filePath()).absolutePath(),
                 DataPaths::userDataFolder() + QStringLiteral("/com.tesselwaresolutions.lorebook"));
        // In the user's own cache, private to the user.
        QVERIFY(QFileInfo(downloads).isDir());
        QCOMPARE(QFileInfo(downloads).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QVERIFY(app.databaseWindow() && app.databaseWindow()->isVisible());
        // The catalogue shows the menu bar at its top.
        auto* bar = app.databaseWindow()->findChild<QMenuBar*>();
        QVERIFY(bar && bar->isVisible() && bar->y() == 0);
        QCOMPARE(app.databaseWindow()->contentsMargins().top(), bar->height());
        // Its content keeps its size and places below the bar.
        QCOMPARE(app.databaseWindow()->contentsRect().size(), windowDatabases::WindowSize);
        QCOMPARE(WidgetTesting::control<QLabel>(*app.databaseWindow(), "Label1")->geometry(),
                 QRect(20, 39 + bar->height(), 624, 41));

        // A second check reuses the folder.
        app.checkForUpdates();
        QVERIFY(QFileInfo(downloads).isDir());
    }

    void menusHaveTheirCaptionsOrderAndShortcuts() {
        MainMenuBar menus;
        QCOMPARE(MainMenuBar::instance(), &menus);
        auto describe = [](QMenu* menu) {
            QStringList items{menu->objectName() + QLatin1Char(' ') + menu->title()};
            for (QAction* action : menu->actions())
                items.append(action->isSeparator() ? action->objectName() + QStringLiteral(" -")
                                                   : QStringLiteral("%1 %2 [%3]")
                                                         .arg(action->objectName(), action->text(),
                                                              action->shortcut().toString()));
            return items;
        };
        QCOMPARE(describe(menus.FileMenu),
                 QString::fromUtf8("FileMenu &File|FileNew New [Ctrl+N]|FileQuit &Quit [Ctrl+Q]")
                     .split(QLatin1Char('|')));
        QCOMPARE(describe(menus.EditMenu),
                 QString::fromUtf8("EditMenu &Edit|EditUndo &Undo [Ctrl+Z]|EditSeparator1 -|"
                                   "EditCut Cu&t [Ctrl+X]|EditCopy &Copy [Ctrl+C]|"
                                   "EditPaste &Paste [Ctrl+V]|EditClear &Delete []|"
                                   "EditSeparator2 -|EditSelectAll Select &All [Ctrl+A]")
                     .split(QLatin1Char('|')));
        QCOMPARE(describe(menus.HelpMenu), QStringList{QStringLiteral("HelpMenu &Help")});
        QCOMPARE(menus.FileQuit->menuRole(), QAction::QuitRole);

        // Every window shows the same menus, File, Edit, Help, in that order. A window of fixed
        // size stays fixed, its content as large as before.
        QWidget first;
        QWidget fixed;
        fixed.setFixedSize(300, 200);
        for (QWidget* window : {&first, &fixed}) {
            QMenuBar* bar = menus.showIn(window);
            QVERIFY(bar);
            QCOMPARE(bar->actions(),
                     (QList<QAction*>{menus.FileMenu->menuAction(), menus.EditMenu->menuAction(),
                                      menus.HelpMenu->menuAction()}));
        }
        fixed.show();
        QCOMPARE(fixed.minimumSize(), fixed.maximumSize());
        QCOMPARE(fixed.contentsRect().size(), QSize(300, 200));
    }

    void browserWindowContentStartsBelowTheMenuBar() {
        TestSystem system;
        TesselSettings settings(QStringLiteral("com.tesselware.apptest"));
        MainMenuBar menus;
        windowMain window(QString(), settings, system);
        const QPoint designTopLeft = WidgetTesting::control<QWidget>(window, "canvasLogo")->pos();
        const int minimumHeight = window.minimumHeight();
        QMenuBar* bar = menus.showIn(&window);
        window.show();
        QVERIFY(bar->height() > 0);
        QCOMPARE(WidgetTesting::control<QWidget>(window, "canvasLogo")->pos(),
                 designTopLeft + QPoint(0, bar->height()));
        QCOMPARE(WidgetTesting::control<QWidget>(window, "rectHeader")->y(), bar->height());
        QCOMPARE(window.minimumHeight(), minimumHeight + bar->height());
        // The page panel still reaches the bottom edge, and the bar follows the width.
        QCOMPARE(WidgetTesting::control<QStackedWidget>(window, "pages")->geometry().bottom(),
                 window.height() - 1);
        window.resize(window.width() + 100, window.height() + 50);
        QCOMPARE(bar->width(), window.width());
        QCOMPARE(WidgetTesting::control<QStackedWidget>(window, "pages")->geometry().bottom(),
                 window.height() - 1);
        QCOMPARE(WidgetTesting::control<QWidget>(window, "canvasLogo")->y(), bar->height());
    }

    void editItemsActOnTheFocusedTextField() {
        MainMenuBar menus;
        QWidget window;
        auto* field = new QLineEdit(QStringLiteral("some words"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        menus.showIn(&window);
        window.show();
        QVERIFY(activate(&window));
        field->setFocus();
        QVERIFY(EventWaits::until([&] { return menus.EditCut->isEnabled(); }));

        menus.EditSelectAll->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("some words"));
        menus.EditCut->trigger();
        QCOMPARE(field->text(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("some words"));
        menus.EditPaste->trigger();
        menus.EditPaste->trigger();
        QCOMPARE(field->text(), QStringLiteral("some wordssome words"));
        menus.EditUndo->trigger();
        QCOMPARE(field->text(), QStringLiteral("some words"));
        field->setSelection(0, 5);
        menus.EditClear->trigger();
        QCOMPARE(field->text(), QStringLiteral("words"));
        menus.EditCopy->trigger(); // nothing selected: the clipboard keeps what it had
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("some words"));

        // A control that answers none of them turns the items off.
        auto* button = new QWidget(&window);
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
        button->setFocus();
        QVERIFY(EventWaits::until([&] { return !menus.EditCopy->isEnabled(); }));
        QVERIFY(!EditCommands::perform(EditCommands::Command::Copy, button));
    }

    void copyAndSelectAllActOnTheFocusedPage() {
        MainMenuBar menus;
        QWidget window;
        auto* view = new QWebEngineView(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        menus.showIn(&window);
        window.resize(600, 400);
        window.show();
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->setHtml(QStringLiteral("<p id='first'>First paragraph</p><p>Second one</p>"));
        QVERIFY(loaded.wait(20000));
        QVERIFY(activate(&window));
        view->setFocus();
        QVERIFY(EventWaits::until(
            [&] { return QApplication::focusWidget() && menus.EditCopy->isEnabled(); }));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(!menus.EditUndo->isEnabled()); // the page's own undo is not the menu's

        // Ctrl+C with a selection in the page copies its text.
        QGuiApplication::clipboard()->clear();
        evaluate(view, QStringLiteral("getSelection().selectAllChildren("
                                      "document.getElementById('first')); 1"));
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(
            EventWaits::untilSignalled(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
                return QGuiApplication::clipboard()->text() == QLatin1String("First paragraph");
            }));

        // Ctrl+A selects the whole page; Copy from the menu takes all of it.
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(EventWaits::until([&] {
            return evaluate(view, QStringLiteral("getSelection().toString()"))
                       .toString()
                       .simplified() == QLatin1String("First paragraph Second one");
        }));
        evaluate(view, QStringLiteral("getSelection().removeAllRanges(); 1"));
        menus.EditSelectAll->trigger();
        menus.EditCopy->trigger();
        QVERIFY(
            EventWaits::untilSignalled(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
                return QGuiApplication::clipboard()->text().simplified() ==
                       QLatin1String("First paragraph Second one");
            }));
    }

    void releaseFilesOpenInsteadOfTheCatalogueAndNewBringsItOnce() {
        TestSystem system;
        Application app;
        QVERIFY(app.opened({QStringLiteral("no-such-release.sqlite")}));
        QVERIFY(!app.databaseWindow());
        const QList<windowMain*> windows = browserWindows();
        QCOMPARE(windows.size(), 1);
        windowMain* window = windows.first();
        QVERIFY(window->isVisible() && window->findChild<QMenuBar*>());
        QCOMPARE(window->windowFilePath(),
                 QFileInfo(QStringLiteral("no-such-release.sqlite")).absoluteFilePath());

        // Ctrl+N in the browser window shows the catalogue; again, the same one.
        QVERIFY(activate(window));
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QWidget* catalogue = app.databaseWindow();
        QVERIFY(catalogue && catalogue->isVisible());
        catalogue->hide();
        QVERIFY(activate(window));
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(app.databaseWindow(), catalogue);
        QVERIFY(catalogue->isVisible());
        // Ctrl+N in the catalogue itself changes nothing.
        QVERIFY(activate(catalogue));
        QTest::keyClick(catalogue, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(app.databaseWindow(), catalogue);
        int catalogues = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            catalogues += widget->windowTitle() == catalogue->windowTitle() ? 1 : 0;
        QCOMPARE(catalogues, 1);

        // The browser window's settings menu opens the About window, modally, new each time.
        ManualClock clock; // so that two clicks are not taken for a double click
        auto* settingsButton = WidgetTesting::control<QWidget>(*window, "buttonSettings");
        system.menuChoice = QStringLiteral("About");
        WidgetTesting::click(settingsButton, clock);
        WidgetTesting::click(settingsButton, clock);
        QCOMPARE(system.modalWindows,
                 QStringList(2, QStringLiteral("About Tesselware Documentation")));
        // Its "Check for Updates" item runs the application's check.
        const QString downloads =
            DataPaths::userCacheFolder() + QStringLiteral("/Tesslware Downloads");
        QDir(downloads).removeRecursively();
        system.menuChoice = QStringLiteral("Check for Updates");
        WidgetTesting::click(settingsButton, clock);
        QVERIFY(QFileInfo(downloads).isDir());
    }

    void aResultOfAnotherReleaseOpensInThatReleasesOneWindow() {
        TestSystem system;
        system.reducedMotion = true;
        const QString versions = LocalReleases::versionsFolderFor(QString(AppIdentity::identifier));
        QVERIFY(QDir().mkpath(versions));
        const QString alpha = versions + QStringLiteral("/Alpha.sqlite");
        const QString beta = versions + QStringLiteral("/Beta.sqlite");
        writeReleaseRows(alpha, {{1, std::nullopt, "Alpha", ""}, {2, 1, "Tick", "<p>tick</p>"}});
        writeReleaseRows(beta, {{1, std::nullopt, "Beta", ""},
                                {2, 1, "Ticks", "<p>tick tick</p>"},
                                {3, 1, "Timer", "<p>tick</p>"}});
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(alpha);
            QFile::remove(beta);
        });

        Application app;
        QVERIFY(app.opened({alpha}));
        windowMain* window = browserWindows().first();
        QVERIFY(EventWaits::until([&] {
            return WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex() == 1;
        }));
        auto* scope = WidgetTesting::control<SearchScopeSwitch>(*window, "switchSearchScope");
        if (!scope->isAllReleases())
            scope->click();
        WidgetTesting::control<HomeSearch>(*window, "HomeSearch1")
            ->setSearchText(QStringLiteral("tick"));
        QTest::keyClick(scope, Qt::Key_Return);
        auto* results = WidgetTesting::control<ListBox>(*window, "listSearchResults");
        QCOMPARE(results->rowCount(), 3); // the folder's two releases, as the application set it

        // Beta's rows open Beta's window, the same one each time, at the row's page.
        for (int row = 0; row < results->rowCount(); ++row) {
            const DocumentationObjectPtr node = CategoryRows::nodeOf(results->rowTag(row));
            if (node->Name == QStringLiteral("Tick"))
                continue;
            results->setSelectedRow(row);
            QTest::keyClick(results, Qt::Key_Return);
            QCOMPARE(browserWindows().size(), 2);
            windowMain* opened = browserWindows().first() == window ? browserWindows().last()
                                                                    : browserWindows().first();
            QCOMPARE(opened->windowFilePath(), QFileInfo(beta).absoluteFilePath());
            QVERIFY(opened->isVisible());
            // The row of the page is chosen in that window's tree.
            auto* tree = WidgetTesting::control<ListBox>(*opened, "listCategories");
            QVERIFY(EventWaits::until([&] {
                return tree->selectedRow() >= 0 &&
                       tree->cellText(tree->selectedRow(), 0) == node->Name;
            }));
        }
    }

    // A copied link shows its page in the release's one window, and opening that release again
    // raises the window instead of laying an identical one on top. A release that is not a
    // local one opens nothing: the catalogue shows instead.
    void aLinkAndAReopenedReleaseUseTheReleasesOneWindow() {
        TestSystem system;
        system.reducedMotion = true;
        const QString versions = LocalReleases::versionsFolderFor(QString(AppIdentity::identifier));
        QVERIFY(QDir().mkpath(versions));
        const QString alpha = versions + QStringLiteral("/Alpha.v2.sqlite");
        writeReleaseRows(alpha, {{1, std::nullopt, "Alpha", ""}, {2, 1, "Tick", "<p>tick</p>"}});
        const auto cleanUp = qScopeGuard([&] { QFile::remove(alpha); });

        Application app;
        QVERIFY(app.opened({alpha}));
        QCOMPARE(browserWindows().size(), 1);
        windowMain* window = browserWindows().first();
        QCOMPARE(app.openRelease(alpha), window);
        QCOMPARE(browserWindows().size(), 1);

        QCOMPARE(app.showLink({QStringLiteral("Alpha.v2"), 2, {}}), window);
        QCOMPARE(browserWindows().size(), 1);
        auto* tree = WidgetTesting::control<ListBox>(*window, "listCategories");
        QVERIFY(EventWaits::until([&] {
            return tree->selectedRow() >= 0 &&
                   tree->cellText(tree->selectedRow(), 0) == QLatin1String("Tick");
        }));

        QTest::ignoreMessage(QtWarningMsg, "Lorebook: no local release is named Gone");
        QWidget* shown = app.showLink({QStringLiteral("Gone"), 2, {}});
        QVERIFY(shown);
        QCOMPARE(shown, app.databaseWindow());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("link was refused")));
        QCOMPARE(app.showLink({QStringLiteral("../Alpha.v2"), 2, {}}), nullptr);
        QCOMPARE(browserWindows().size(), 1);
    }

    void activationShowsTheHiddenCatalogueOnlyWhenItIsTheOnlyWindow() {
        TestSystem system;
        Application app;
        QVERIFY(app.opened());
        QWidget* catalogue = app.databaseWindow();

        // Closed by the user, it is hidden; coming back to the application brings it back.
        catalogue->close();
        QVERIFY(!catalogue->isVisible());
        desktopReports(Qt::ApplicationInactive);
        desktopReports(Qt::ApplicationActive);
        QVERIFY(catalogue->isVisible());

        // With a browser window open, hidden or not, activation leaves the catalogue hidden.
        app.openRelease(QStringLiteral("no-such-release.sqlite"));
        windowMain* window = browserWindows().first();
        catalogue->close();
        desktopReports(Qt::ApplicationInactive);
        desktopReports(Qt::ApplicationActive);
        QVERIFY(!catalogue->isVisible());
        window->hide();
        desktopReports(Qt::ApplicationInactive);
        desktopReports(Qt::ApplicationActive);
        QVERIFY(!catalogue->isVisible());

        // Once the last browser window has closed, the next activation shows it.
        window->close();
        // It deletes itself on close.
        QVERIFY(EventWaits::until([] { return browserWindows().isEmpty(); }));
        desktopReports(Qt::ApplicationInactive);
        desktopReports(Qt::ApplicationActive);
        QVERIFY(catalogue->isVisible());
    }

    void quittingClosesTheCatalogueAndIsNeverRefused() {
        TestSystem system;
        Application app;
        QVERIFY(app.opened({QStringLiteral("no-such-release.sqlite")}));
        app.showDatabaseWindow();
        QPointer<windowDatabases> catalogue = app.databaseWindow();
        QPointer<windowMain> window = browserWindows().first();
        // File > Quit, chosen once the event loop runs; the loop ends when the quit goes through.
        QTimer::singleShot(0, &app, [&app] { app.menuBar().FileQuit->trigger(); });
        QCOMPARE(runEventLoop(), 0);
        // Closing the last window asked to quit once more; the tests after this one go on.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        QVERIFY(catalogue && !catalogue->isVisible());
        QVERIFY(!window || !window->isVisible());
        // Closed for good: it no longer only hides itself.
        QVERIFY(catalogue->close());
    }

    // The whole start against a server on this machine: the catalogue lists its release, and
    // the downloaded release opens in a browser window of the application's, menu bar and all.
    void aRemoteReleaseDownloadsAndOpensThroughTheApplication() {
        TestSystem system;
        LoopbackServer server;
        QTemporaryDir scratch;
        const QString release = scratch.filePath(QStringLiteral("guide.sqlite"));
        writeReleaseRows(release, {{1, std::nullopt, "Welcome", "<p>Welcome page</p>"}});
        const QString archive = scratch.filePath(QStringLiteral("guide.zip"));
        ZipFixtures::writeZip(archive, {{"guide.sqlite", ZipFixtures::readFile(release)}});
        server.serve(QStringLiteral("/zips/guide.zip"), ZipFixtures::readFile(archive));
        const QJsonObject version{
            {QStringLiteral("number"), QStringLiteral("1.0")},
            {QStringLiteral("date"), QStringLiteral("2026-12-01")},
            {QStringLiteral("filename"), QStringLiteral("guide.sqlite")},
            {QStringLiteral("url"), server.url(QStringLiteral("/zips/guide.zip")).toString()}};
        server.serve(QStringLiteral("/updater/lorebook/databases/releases.json"),
                     QJsonDocument(
                         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Guide")},
                                                {QStringLiteral("versions"), QJsonArray{version}}}})
                         .toJson());
        const UpdateServerOverride serverAddress(server.url(QString()));

        Application app;
        QVERIFY(app.opened());
        windowDatabases* catalogue = app.databaseWindow();
        auto* list = WidgetTesting::control<ListBox>(*catalogue, "listVersions");
        QVERIFY(EventWaits::until([&] { return list->isVisible(); }));
        QCOMPARE(list->rowCount(), 1);
        list->setSelectedRow(0);
        Q_EMIT WidgetTesting::control<TesselBadge>(*catalogue, "buttonContinue")->Pressed();
        QVERIFY(EventWaits::until([] { return browserWindows().size() == 1; }));

        windowMain* window = browserWindows().first();
        QVERIFY(window->isVisible() && window->findChild<QMenuBar*>());
        QVERIFY(EventWaits::until([&] {
            return WidgetTesting::control<QStackedWidget>(*window, "pages")->currentIndex() ==
                   windowMain::PanelHome;
        }));
        QCOMPARE(WidgetTesting::control<ListBox>(*window, "listCategories")->cellText(0, 0),
                 QStringLiteral("Welcome"));
        system.menuChoice = QStringLiteral("About");
        ManualClock clock;
        WidgetTesting::click(WidgetTesting::control<QWidget>(*window, "buttonSettings"), clock);
        QCOMPARE(system.modalWindows,
                 QStringList{QStringLiteral("About Tesselware Documentation")});
        QVERIFY(system.messages.isEmpty());
    }

    // The quiet check at start-up cannot reach the feed: it says nothing, and the catalogue
    // opens once the check's wait is over at the latest. The wait runs on the program's clock:
    // the test steps it to the wait's last moment, where a silent server still holds the
    // check, and then past it.
    void catalogueFollowsAnUnansweredCheckWithinItsWait_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("connection refused") << false;
        QTest::newRow("server never answers") << true;
    }
    void catalogueFollowsAnUnansweredCheckWithinItsWait() {
        QFETCH(bool, silent);
        TestSystem system;
        // Declared before the server, whose handler uses them.
        ManualClock clock;
        const qint64 started = clock.now();
        bool opened = false;
        bool stillCheckingAtTheWaitsEnd = false;
        LoopbackServer server;
        const QString feed = QStringLiteral("/updater/lorebook/applications.xml");
        server.handle(feed, [&](const QHttpServerRequest&, QTcpSocket*) {
            clock.advanceMilliseconds(VersionChecker::feedWait.count() - 1);
            // Runs in the check's wait while it lasts, else once the start is over.
            QTimer::singleShot(0, &server, [&] {
                stillCheckingAtTheWaitsEnd = !opened;
                clock.advanceMilliseconds(1);
            });
        });
        const QUrl base = silent ? server.url(QString()) : LoopbackServer::refusedUrl(QString());
        const UpdateServerOverride serverAddress(base);
        // Only keeps a broken test from hanging: a check that waited on another clock, or for a
        // refused connection, ends here and fails the comparison of the clock below.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &server,
                [&] { clock.advanceMilliseconds(2 * VersionChecker::feedWait.count()); });
        guard.start(20000);

        Application app;
        QVERIFY(app.opened());
        opened = true;

        QVERIFY(app.databaseWindow() && app.databaseWindow()->isVisible());
        QVERIFY(system.messages.isEmpty());
        QVERIFY(system.modalWindows.isEmpty());
        QCOMPARE(server.requests(feed), silent ? 1 : 0);
        // A refused connection ends the check at once; a silent server holds it for the whole
        // wait and not a moment longer.
        QVERIFY(stillCheckingAtTheWaitsEnd == silent);
        QCOMPARE(std::chrono::microseconds(clock.now() - started),
                 silent ? VersionChecker::feedWait : std::chrono::milliseconds(0));
    }

    // The start-up check against a feed that announces a build: a newer one is offered, and
    // Download saves the installer in "Tesslware Downloads", opens it and ends the program
    // before the catalogue is shown.
    void startUpCheckOffersANewerBuild_data() {
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("offered");
        QTest::newRow("build 16 is newer") << QByteArray("16") << QStringLiteral("plain") << true;
        QTest::newRow("build 15 is this one")
            << QByteArray("15") << QStringLiteral("plain") << false;
        // An editor's look-up or a link is not held by an offer: the next plain start makes it.
        QTest::newRow("a start by a search checks nothing")
            << QByteArray("16") << QStringLiteral("search") << false;
        QTest::newRow("a start by a link checks nothing")
            << QByteArray("16") << QStringLiteral("link") << false;
    }
    void startUpCheckOffersANewerBuild() {
        QFETCH(QByteArray, build);
        QFETCH(QString, start);
        QFETCH(bool, offered);
        TestSystem system;
        LoopbackServer server;
        const QString installer = QStringLiteral("/updater/lorebook/installer/Lorebook-1.2.3.deb");
        server.serve(installer, "installer bytes");
        server.serve(QStringLiteral("/updater/lorebook/applications.xml"),
                     "<Applications><Application AppName=\"tesselware documentation viewer\">"
                     "<CurrentMajorVersion>1</CurrentMajorVersion><CurrentMinorVersion>2"
                     "</CurrentMinorVersion><CurrentBugVersion>3</CurrentBugVersion>"
                     "<CurrentBuildVersion>" +
                         build + "</CurrentBuildVersion><LinuxDownload>" +
                         server.url(installer).toEncoded() +
                         "</LinuxDownload></Application></Applications>");
        const UpdateServerOverride serverAddress(server.url(QString()));
        QStringList versions;
        system.modalWindowHandler = [&](QDialog& window) {
            for (const char* name : {"labelCurrentVersion", "labelNewVersion"})
                versions.append(window.findChild<QLabel*>(QLatin1String(name))->text());
            QTest::keyClick(&window, Qt::Key_Return);
            // The download runs on; the test checks below that it ended in the quit request.
            (void)EventWaits::until([&] { return system.quitRequests > 0; });
        };

        Application app;
        if (start != QLatin1String("plain")) {
            if (start == QLatin1String("search")) {
                QVERIFY(app.opened({}, InstanceSearch{QStringLiteral("keyframe"), {}}));
            } else {
                QTest::ignoreMessage(QtWarningMsg, "Lorebook: no local release is named Gone");
                QVERIFY(app.opened({}, std::nullopt, InstanceLink{QStringLiteral("Gone"), 1, {}}));
            }
            QCOMPARE(server.requests(QStringLiteral("/updater/lorebook/applications.xml")), 0);
        } else {
            QVERIFY(app.opened());
            QCOMPARE(server.requests(QStringLiteral("/updater/lorebook/applications.xml")), 1);
        }
        QVERIFY(system.messages.isEmpty());
        if (!offered) {
            QVERIFY(system.modalWindows.isEmpty());
            // Something shows: the catalogue, or the window of the search.
            QVERIFY(app.databaseWindow() || !browserWindows().isEmpty());
            return;
        }
        QCOMPARE(system.modalWindows,
                 QStringList{QStringLiteral("Tesselware Documentation Viewer")});
        QCOMPARE(versions, (QStringList{QStringLiteral("Your Version: 1.0.1 (BUILD 15)"),
                                        QStringLiteral("New Version: 1.2.3 (BUILD 16)")}));
        const QString saved = DataPaths::userCacheFolder() +
                              QStringLiteral("/Tesslware Downloads/Lorebook-1.2.3.deb");
        QCOMPARE(system.openedUrls, QList<QUrl>{QUrl::fromLocalFile(saved)});
        QVERIFY(QFileInfo(saved).isFile());
        QCOMPARE(system.quitRequests, 1);
        QVERIFY(!app.databaseWindow());
    }

    // The check's wait keeps the windows responsive, so Check for Updates can be chosen while
    // a check runs: the server's answer here starts one from inside the running check.
    void checkForUpdatesInsideARunningCheckOpensNoSecondOffer() {
        TestSystem system;
        LoopbackServer server;
        const QString feed = QStringLiteral("/updater/lorebook/applications.xml");
        const UpdateServerOverride serverAddress(server.url(QString()));
        Application app;
        QVERIFY(app.opened());
        QCOMPARE(server.requests(feed), 1);

        const QByteArray newer =
            "<Applications><Application AppName=\"Tesselware Documentation Viewer\">"
            "<CurrentBuildVersion>16</CurrentBuildVersion><LinuxDownload>" +
            server.url(QStringLiteral("/installer.deb")).toEncoded() +
            "</LinuxDownload></Application></Applications>";
        bool checkedAgain = false;
        server.handle(feed, [&](const QHttpServerRequest&, QTcpSocket* socket) {
            if (!checkedAgain) {
                checkedAgain = true;
                app.checkForUpdates();
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " +
                          QByteArray::number(newer.size()) + "\r\n\r\n" + newer);
        });
        app.checkForUpdates();
        QVERIFY(checkedAgain);
        QCOMPARE(server.requests(feed), 2);
        QCOMPARE(system.modalWindows,
                 QStringList{QStringLiteral("Tesselware Documentation Viewer")});

        // Once it is over, the next check runs.
        app.checkForUpdates();
        QCOMPARE(system.modalWindows.size(), 2);
    }

    // Without a dock to come back through, a program whose last window is gone ends; the
    // catalogue only hides, so the application itself sees to it.
    void closingTheLastWindowEndsTheProgram_data() {
        QTest::addColumn<bool>("withBrowserWindow");
        QTest::newRow("the catalogue alone") << false;
        QTest::newRow("the catalogue, then the browser window") << true;
    }
    void closingTheLastWindowEndsTheProgram() {
        QFETCH(bool, withBrowserWindow);
        TestSystem system;
        Application app;
        QVERIFY(app.opened());
        QPointer<windowDatabases> catalogue = app.databaseWindow();
        QPointer<QWidget> window;
        if (withBrowserWindow)
            window = app.openRelease(QStringLiteral("no-such-release.sqlite"));
        bool browserWindowOpenAtQuit = false;
        connect(qApp, &QCoreApplication::aboutToQuit, &app,
                [&] { browserWindowOpenAtQuit = window && window->isVisible(); });
        QTimer::singleShot(0, &app, [&] {
            catalogue->close();
            // After the catalogue has gone, the browser window is closed too.
            QTimer::singleShot(0, &app, [&] {
                QTimer::singleShot(0, &app, [&] {
                    if (window)
                        window->close();
                });
            });
        });
        QCOMPARE(runEventLoop(), 0);
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        QVERIFY(!browserWindowOpenAtQuit);
        QVERIFY(catalogue && !catalogue->isVisible());
    }

    void unopenableSettingsStopTheStartWithAMessage() {
        TestSystem system;
        // A plain file where the settings folder belongs.
        const QString folder =
            DataPaths::userDataFolder() + QStringLiteral("/com.tesselwaresolutions.lorebook");
        QDir(folder).removeRecursively();
        QDir().mkpath(DataPaths::userDataFolder());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        Application app;
        QVERIFY(!app.opened());
        QVERIFY(!app.databaseWindow());
        QCOMPARE(system.messages.size(), 1);
        QVERIFY(system.messages.first().contains(
            QStringLiteral("Unable to create or locate application data folder.")));
        QFile::remove(folder);
    }

    void commandLineAnswersHelpAndVersionWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("Lorebook 1.0.1 (BUILD 15)\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0
                                << QStringLiteral("[options] [FILE...]");
        QTest::newRow("-v before a file") << QStringList{QStringLiteral("-v"), QStringLiteral("x")}
                                          << 0 << QStringLiteral("Lorebook 1.0.1 (BUILD 15)\n");
    }
    void commandLineAnswersHelpAndVersionWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QProcess lorebook;
        // A window system that cannot be reached: starting one would end the program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        lorebook.setProcessEnvironment(environment);
        lorebook.start(lorebookProgram(), arguments);
        QVERIFY(lorebook.waitForFinished(30000));
        QCOMPARE(lorebook.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lorebook.exitCode(), exitCode);
        QVERIFY2(QString::fromLocal8Bit(lorebook.readAllStandardOutput()).contains(printed),
                 qPrintable(printed));
    }

    void commandLineRefusesAnUnknownOption() {
        QProcess lorebook;
        lorebook.start(lorebookProgram(), {QStringLiteral("--no-such-option")});
        QVERIFY(lorebook.waitForFinished(30000));
        QCOMPARE(lorebook.exitStatus(), QProcess::NormalExit);
        QVERIFY(lorebook.exitCode() != 0);
        QVERIFY(QString::fromLocal8Bit(lorebook.readAllStandardError())
                    .contains(QLatin1String("Unknown option 'no-such-option'")));
    }
};

LOREBOOK_TEST_MAIN_WITH(AppTest, PageEngine::prepare())
#include "tst_app.moc"
