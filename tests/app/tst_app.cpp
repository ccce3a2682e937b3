#include "App.h"
#include "AppIdentity.h"
#include "DataPaths.h"
#include "LoopbackServer.h"
#include "ReleaseScheme.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "windowMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

class AppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The values come from the build's one version source; the package is named after them.
    void identityIsTheReleasedOne() {
        QCOMPARE(QString(AppIdentity::identifier),
                 QStringLiteral("com.tesselwaresolutions.lorebook"));
        QCOMPARE(QString(AppIdentity::productName),
                 QStringLiteral("Tesselware Documentation Viewer"));
        QCOMPARE(QString(AppIdentity::versionText), QStringLiteral("1.0.0"));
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
            DataPaths::temporaryFolder() + QStringLiteral("/Tesslware Downloads");
        QDir(downloads).removeRecursively();

        Application app;
        QCOMPARE(App(), &app);
        QVERIFY(app.opened());
        QVERIFY(system.messages.isEmpty());
        QCOMPARE(QFileInfo(app.settings().filePath()).absolutePath(),
                 DataPaths::userDataFolder() + QStringLiteral("/com.tesselwaresolutions.lorebook"));
        QVERIFY(QFileInfo(downloads).isDir());
        QVERIFY(app.databaseWindow() && app.databaseWindow()->isVisible());

        // A second check reuses the folder; New shows the one catalogue window again.
        app.checkForUpdates();
        QWidget* catalogue = app.databaseWindow();
        catalogue->hide();
        app.showDatabaseWindow();
        QCOMPARE(app.databaseWindow(), catalogue);
        QVERIFY(catalogue->isVisible());

        app.quitting();
        QVERIFY(!catalogue->isVisible());
    }

    void activationBringsTheCatalogueBackOnlyWhenItIsAlone_data() {
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("shows");
        QTest::newRow("only the hidden catalogue") << 1 << true << false << true;
        QTest::newRow("a browser window is open") << 2 << true << false << false;
        QTest::newRow("catalogue already visible") << 1 << true << true << false;
        QTest::newRow("no catalogue yet") << 1 << false << false << false;
    }
    void activationBringsTheCatalogueBackOnlyWhenItIsAlone() {
        QFETCH(int, windows);
        QFETCH(bool, exists);
        QFETCH(bool, visible);
        QFETCH(bool, shows);
        QCOMPARE(Application::catalogueReturnsOnActivation(windows, exists, visible), shows);
    }

    void activationShowsTheHiddenCatalogue() {
        TestSystem system;
        Application app;
        QVERIFY(app.opened());
        app.databaseWindow()->hide();
        app.activated();
        QVERIFY(app.databaseWindow()->isVisible());
    }

    void openedReleaseWindowReachesTheApplication() {
        TestSystem system;
        Application app;
        QVERIFY(app.opened());
        const QString downloads =
            DataPaths::temporaryFolder() + QStringLiteral("/Tesslware Downloads");
        QDir(downloads).removeRecursively();
        app.openRelease(QStringLiteral("no-such-release.sqlite"));
        windowMain* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* release = qobject_cast<windowMain*>(widget))
                window = release;
        QVERIFY(window && window->isVisible());
        window->checkForUpdates();
        QVERIFY(QFileInfo(downloads).isDir());
    }

    // The start-up check against a feed that announces a build: a newer one is offered, and
    // Download saves the installer in "Tesslware Downloads", opens it and ends the program
    // before the catalogue is shown.
    void startUpCheckOffersANewerBuild_data() {
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<bool>("offered");
        QTest::newRow("build 16 is newer") << QByteArray("16") << true;
        QTest::newRow("build 15 is this one") << QByteArray("15") << false;
    }
    void startUpCheckOffersANewerBuild() {
        QFETCH(QByteArray, build);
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
        const QByteArray usualServer = qgetenv("LOREBOOK_SERVER_URL");
        qputenv("LOREBOOK_SERVER_URL", server.url(QString()).toEncoded());
        QStringList versions;
        system.modalWindowHandler = [&](QDialog& window) {
            for (const char* name : {"labelCurrentVersion", "labelNewVersion"})
                versions.append(window.findChild<QLabel*>(QLatin1String(name))->text());
            QTest::keyClick(&window, Qt::Key_Return);
            QTRY_COMPARE(system.quitRequests, 1);
        };

        Application app;
        QVERIFY(app.opened());
        qputenv("LOREBOOK_SERVER_URL", usualServer);

        QCOMPARE(server.requests(QStringLiteral("/updater/lorebook/applications.xml")), 1);
        QVERIFY(system.messages.isEmpty());
        if (!offered) {
            QVERIFY(system.modalWindows.isEmpty());
            QVERIFY(app.databaseWindow());
            return;
        }
        QCOMPARE(system.modalWindows,
                 QStringList{QStringLiteral("Tesselware Documentation Viewer")});
        QCOMPARE(versions, (QStringList{QStringLiteral("Your Version: 1.0.1 (BUILD 15)"),
                                        QStringLiteral("New Version: 1.2.3 (BUILD 16)")}));
        const QString saved = DataPaths::temporaryFolder() +
                              QStringLiteral("/Tesslware Downloads/Lorebook-1.2.3.deb");
        QCOMPARE(system.openedUrls, QList<QUrl>{QUrl::fromLocalFile(saved)});
        QVERIFY(QFileInfo(saved).isFile());
        QCOMPARE(system.quitRequests, 1);
        QVERIFY(!app.databaseWindow());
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
};

LOREBOOK_TEST_MAIN_WITH(AppTest, ReleaseScheme::registerScheme())
#include "tst_app.moc"
