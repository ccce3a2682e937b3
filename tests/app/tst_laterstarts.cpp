#include "App.h"
#include "AppIdentity.h"
#include "CategoryRows.h"
#include "EventWaits.h"
#include "HomeSearch.h"
#include "InstanceChannel.h"
#include "LaterStarts.h"
#include "ListBox.h"
#include "ReleaseFixtures.h"
#include "ReleaseGenerator.h"
#include "SearchRelease.h"
#include "SearchScope.h"
#include "SymbolSearch.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "VersionsFolder.h"
#include "windowMain.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// The browser window this process shows for `file`, if any.
windowMain* windowOf(const QString& file) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<windowMain*>(widget);
            window && window->isVisible() && window->windowFilePath() == file)
            return window;
    return nullptr;
}

// The names of the results the window shows; none while another panel is in front.
QStringList shownResults(windowMain* window) {
    if (!window || window->findChild<QStackedWidget*>(QStringLiteral("pages"))->currentIndex() !=
                       windowMain::PanelSearchResults)
        return {};
    const auto* results = window->findChild<ListBox*>(QStringLiteral("listSearchResults"));
    QStringList names;
    for (int row = 0; row < results->rowCount(); ++row) {
        // A row of a name shows the name; others their node's.
        const QVariant name = results->cellTag(row, 0);
        names << (name.metaType() == QMetaType::fromType<SymbolHit>()
                      ? name.value<SymbolHit>().name
                      : CategoryRows::nodeOf(results->rowTag(row))->Name);
    }
    return names;
}

// Waits, as the window's answers arrive, until the window of `file` shows the results `names`;
// says what it shows when it never does.
[[nodiscard]] bool resultsShow(const QString& file, const QStringList& names) {
    if (EventWaits::until([&] { return shownResults(windowOf(file)) == names; }))
        return true;
    qWarning("%s shows the results: %s", qPrintable(file),
             qPrintable(shownResults(windowOf(file)).join(QStringLiteral(", "))));
    return false;
}

// The breadcrumb of the page the window shows; empty while another panel is in front.
QString pageShown(windowMain* window) {
    if (!window || window->findChild<QStackedWidget*>(QStringLiteral("pages"))->currentIndex() !=
                       windowMain::PanelViewer)
        return {};
    return window->findChild<QLabel*>(QStringLiteral("labelBreadcrumb"))->text();
}

QString searchText(windowMain* window) {
    return window ? window->findChild<HomeSearch*>(QStringLiteral("HomeSearch1"))->SearchText()
                  : QString();
}

// The release windows this process has open, by file.
QStringList openReleaseFiles() {
    QStringList files;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<windowMain*>(widget); window && window->isVisible())
            files << window->windowFilePath();
    return files;
}

// This process as the running instance: it holds the channel and answers the later starts.
struct RunningInstance {
    TestSystem system;
    InstanceChannel channel{InstanceChannel::userSocketPath(QString(AppIdentity::identifier))};
    Application app;

    // Whether the channel is this process's and the program opened; says which failed.
    [[nodiscard]] bool started() {
        if (channel.claimOrHandOver({}) != InstanceChannel::Outcome::Listening) {
            qWarning("Another process holds the instance channel.");
            return false;
        }
        if (!app.opened()) {
            qWarning("The program did not open.");
            return false;
        }
        answerLaterStarts(channel, app);
        return true;
    }
};

} // namespace

// This test process is the running instance; the real program, started beside it, is the
// later start that hands over its file.
class LaterStartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        mProgram =
            qEnvironmentVariable("LOREBOOK_TEST_BINARY_DIR") + QStringLiteral("/src/app/lorebook");
        QVERIFY2(QFile::exists(mProgram), qPrintable(mProgram));

        // Two local releases; Newer was downloaded last.
        const QString versions =
            VersionsFolder::forApplication(QString(AppIdentity::identifier)).path();
        mOlder = versions + QStringLiteral("/Older.sqlite");
        mNewer = versions + QStringLiteral("/Newer.sqlite");
        writeReleaseRows(mOlder, {{1, std::nullopt, "Alpha", "<p>alpha keyframe</p>"},
                                  {2, std::nullopt, "Gamma", "<p>gamma</p>"}});
        // One name the editor may ask for, documented on Gamma's page.
        ReleaseFixtures::writeSymbols(mOlder,
                                      {{QStringLiteral("Gamma.frame"), QStringLiteral("function"),
                                        2, QStringLiteral("frame")}});
        writeReleaseRows(mNewer, {{1, std::nullopt, "Keyframe", "<p>a keyframe</p>"},
                                  {2, 1, "Beta", "<p>beta, after the keyframe</p>"}});
        QFile older(mOlder);
        QVERIFY(older.open(QIODevice::ReadWrite));
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                  QFileDevice::FileModificationTime));
    }

    void withoutARunningInstanceTheProgramStartsWithTheSearch() {
        TestSystem system;
        Application app;
        QVERIFY(app.opened({}, InstanceSearch{QStringLiteral("keyframe"), {}}));
        QVERIFY(
            resultsShow(mNewer, (QStringList{QStringLiteral("Keyframe"), QStringLiteral("Beta")})));
        // The results are the window: no catalogue opened beside it.
        QVERIFY(!app.databaseWindow());
        QCOMPARE(windowOf(mNewer)->findChild<QLabel*>(QStringLiteral("labelBreadcrumb"))->text(),
                 QStringLiteral("Search > 'keyframe']"));

        // A screen reader reads each result as the lines it shows, and the tree's rows too.
        const auto readOut = [](ListBox* list) {
            QAccessibleInterface* described = QAccessible::queryAccessibleInterface(list);
            QStringList rows{described->text(QAccessible::Name)};
            for (int row = 0; row < described->childCount(); ++row)
                rows << QString::number(described->child(row)->role()) + QLatin1Char(' ') +
                            described->child(row)->text(QAccessible::Name);
            return rows;
        };
        windowMain* window = windowOf(mNewer);
        const QString listItem = QString::number(QAccessible::ListItem) + QLatin1Char(' ');
        const QString treeItem = QString::number(QAccessible::TreeItem) + QLatin1Char(' ');
        QCOMPARE(
            readOut(window->findChild<ListBox*>(QStringLiteral("listSearchResults"))),
            (QStringList{QStringLiteral("Search results"), listItem + QStringLiteral("Keyframe"),
                         listItem + QStringLiteral("Beta, in Keyframe")}));
        QCOMPARE(readOut(window->findChild<ListBox*>(QStringLiteral("listCategories"))),
                 (QStringList{QStringLiteral("Contents"), treeItem + QStringLiteral("Keyframe")}));
    }

    void aLaterStartsSearchShowsInTheWindowUsedLast() {
        RunningInstance instance;
        QVERIFY(instance.started());
        const QString here = QDir::currentPath();

        // No browser window yet: the newest local release opens with the results.
        QCOMPARE(runLaterStart({QStringLiteral("--search"), QStringLiteral("keyframe")}, here), 0);
        QVERIFY(
            resultsShow(mNewer, (QStringList{QStringLiteral("Keyframe"), QStringLiteral("Beta")})));

        // A release named by the desktop's address opens beside it, with its own results.
        QCOMPARE(runLaterStart({QStringLiteral("lorebook:search?q=alpha&release=Older")}, here), 0);
        QVERIFY(resultsShow(mOlder, QStringList{QStringLiteral("Alpha")}));

        // Without a release the search goes to the window the user was in last.
        windowOf(mNewer)->activateWindow();
        QVERIFY(EventWaits::until([&] { return windowOf(mNewer)->isActiveWindow(); }));
        QCOMPARE(runLaterStart({QStringLiteral("--search"), QStringLiteral("beta")}, here), 0);
        QVERIFY(resultsShow(mNewer, QStringList{QStringLiteral("Beta")}));
        QCOMPARE(searchText(windowOf(mOlder)), QStringLiteral("alpha"));
        // Named again, a release that shows already searches in its window.
        QCOMPARE(runLaterStart({QStringLiteral("--search"), QStringLiteral("gamma"),
                                QStringLiteral("--release"), QStringLiteral("older")},
                               here),
                 0);
        // The name that begins with the terms leads the results.
        QVERIFY(resultsShow(mOlder, {QStringLiteral("Gamma.frame"), QStringLiteral("Gamma")}));

        // What cannot be followed is said on the terminal, and nothing here changes.
        QByteArray said;
        QCOMPARE(
            runLaterStart({QStringLiteral("lorebook:search?q=x&release=..%2FOlder")}, here, &said),
            1);
        QVERIFY2(said.contains("the release name is a path"), said.constData());
        QCOMPARE(runLaterStart({QStringLiteral("--search"), QStringLiteral("x"),
                                QStringLiteral("--release"), QStringLiteral("Missing")},
                               here, &said),
                 1);
        QVERIFY2(said.contains("no local release is named \"Missing\""), said.constData());
        QCOMPARE(searchText(windowOf(mOlder)), QStringLiteral("gamma"));
        QCOMPARE(searchText(windowOf(mNewer)), QStringLiteral("beta"));
    }

    void aLaterStartOpensItsFileHereAndEnds() {
        RunningInstance instance;
        QVERIFY(instance.started());
        Application& app = instance.app;

        // A relative name is the later start's own working folder's business.
        QTemporaryDir workingFolder;
        QFile release(workingFolder.filePath(QStringLiteral("release.sqlite")));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        QCOMPARE(runLaterStart({QStringLiteral("release.sqlite")}, workingFolder.path()), 0);
        QVERIFY(EventWaits::until(
            [&] { return openReleaseFiles() == QStringList{release.fileName()}; }));

        // A file that is not there opens as usual: its window says so.
        const QString missing = workingFolder.filePath(QStringLiteral("missing.sqlite"));
        QCOMPARE(runLaterStart({missing}, workingFolder.path()), 0);
        QVERIFY(EventWaits::until([&] { return openReleaseFiles().contains(missing); }));

        // Without a file the catalogue comes back.
        app.databaseWindow()->hide();
        QCOMPARE(runLaterStart({}, workingFolder.path()), 0);
        QVERIFY(EventWaits::until([&] { return app.databaseWindow()->isVisible(); }));
        QCOMPARE(openReleaseFiles().size(), 2);
    }

    void aNameFromTheEditorOpensItsPage() {
        RunningInstance instance;
        QVERIFY(instance.started());
        const QString here = QDir::currentPath();
        QCOMPARE(runLaterStart({QStringLiteral("--search"), QStringLiteral("gamma.frame"),
                                QStringLiteral("--release"), QStringLiteral("Older")},
                               here),
                 0);
        QVERIFY(EventWaits::until([&] {
            windowMain* window = windowOf(mOlder);
            return window && pageShown(window) == QStringLiteral("Home > Gamma");
        }));
        QCOMPARE(searchText(windowOf(mOlder)), QStringLiteral("Gamma.frame"));
        // Terms that are no name, by address: the results, as before.
        QCOMPARE(runLaterStart({QStringLiteral("lorebook:search?q=alpha&release=Older")}, here), 0);
        QVERIFY(resultsShow(mOlder, QStringList{QStringLiteral("Alpha")}));
        // And a name by address opens its page.
        QCOMPARE(runLaterStart({QStringLiteral("lorebook:search?q=Gamma.frame")}, here), 0);
        QVERIFY(EventWaits::until(
            [&] { return pageShown(windowOf(mOlder)) == QStringLiteral("Home > Gamma"); }));
    }

    void theNamedReleaseWinsOverAStoredChoiceOfAllReleases() {
        TestSystem system;
        Application app;
        QVERIFY(app.opened());
        SearchScope::save(app.settings(), SearchScope::Scope::AllReleases);
        app.showSearch(InstanceSearch{QStringLiteral("a"), QStringLiteral("Older")});
        // Newer's Keyframe and Beta hold an "a" too; only Older's nodes are shown.
        QVERIFY(resultsShow(mOlder, {QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
        SearchScope::save(app.settings(), SearchScope::Scope::ThisRelease);
    }

    void aStartWithNoWindowSearchesTheReleaseUsedLast() {
        {
            TestSystem system;
            Application app;
            QVERIFY(app.opened({mOlder}));
            windowOf(mOlder)->activateWindow();
            QVERIFY(EventWaits::until([&] { return windowOf(mOlder)->isActiveWindow(); }));
        }
        // The next run, with no window open, searches there rather than in the newest release.
        TestSystem system;
        Application app;
        QVERIFY(app.opened({}, InstanceSearch{QStringLiteral("gamma"), {}}));
        QVERIFY(resultsShow(mOlder,
                            QStringList{QStringLiteral("Gamma.frame"), QStringLiteral("Gamma")}));
        // A release used last that is gone leaves the newest one.
        app.settings().setValue(QString::fromLatin1(SearchRelease::LastUsedKey),
                                QDir::current().filePath(QStringLiteral("Gone.sqlite")));
        QCOMPARE(SearchRelease::lastUsed(app.settings()), QString());
        app.settings().RemoveKey(QString::fromLatin1(SearchRelease::LastUsedKey));
    }

private:
    // Runs `lorebook ARGS` and returns its exit status, serving the channel meanwhile. What it
    // says on its error channel goes to `said` when given.
    int runLaterStart(const QStringList& arguments, const QString& workingFolder,
                      QByteArray* said = nullptr) {
        QProcess later;
        later.setWorkingDirectory(workingFolder);
        later.setProcessChannelMode(said ? QProcess::ForwardedOutputChannel
                                         : QProcess::ForwardedChannels);
        later.start(mProgram, arguments);
        if (!later.waitForStarted())
            return -1;
        // The event loop runs meanwhile: the later start talks to this process's channel.
        if (!EventWaits::untilSignalled(
                &later, &QProcess::finished, [&] { return later.state() == QProcess::NotRunning; },
                20000)) {
            later.kill();
            later.waitForFinished();
            return -2;
        }
        if (said)
            *said = later.readAllStandardError();
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -3;
    }

    QString mProgram;
    QString mOlder;
    QString mNewer;
};

LOREBOOK_TEST_MAIN(LaterStartsTest)
#include "tst_laterstarts.moc"
