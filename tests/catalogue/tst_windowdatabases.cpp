#include "DataPaths.h"
#include "ListBox.h"
#include "LoopbackServer.h"
#include "PaintWatch.h"
#include "ProcessMemory.h"
#include "ReleaseGenerator.h"
#include "TesselBadge.h"
#include "TesselColors.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "ZipFixtures.h"
#include "windowDatabases.h"
#include "windowMain.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using ZipFixtures::Entry;

namespace {

const QString cataloguePath = QStringLiteral("/updater/lorebook/databases/releases.json");
const QColor blue = QColor::fromRgb(windowDatabases::BackgroundColor);

struct Release {
    QString number;
    QString filename;
    QString url;
};

QByteArray catalogueOf(const QString& product, const QList<Release>& releases) {
    QJsonArray versions;
    for (const Release& release : releases)
        versions.append(QJsonObject{{QStringLiteral("number"), release.number},
                                    {QStringLiteral("date"), QStringLiteral("2024-03-01")},
                                    {QStringLiteral("filename"), release.filename},
                                    {QStringLiteral("url"), release.url}});
    return QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("name"), product},
                                                {QStringLiteral("versions"), versions}}})
        .toJson();
}

QByteArray releaseBytes(const QByteArray& pageName) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("r.sqlite"));
    writeReleaseRows(path, {{1, std::nullopt, pageName, "<p>" + pageName + "</p>"}});
    return ZipFixtures::readFile(path);
}

// A SQLite file made by these statements.
QByteArray databaseBytes(const char* statements) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("d.sqlite"));
    SQLite::Database(QFile::encodeName(path).constData(),
                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec(statements);
    return ZipFixtures::readFile(path);
}

QByteArray zipOf(const QList<Entry>& entries) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("a.zip"));
    ZipFixtures::writeZip(path, entries);
    return ZipFixtures::readFile(path);
}

QStringList rowTexts(const windowDatabases& window, int row) {
    QStringList texts;
    for (int column = 0; column < windowDatabases::ColumnCount; ++column)
        texts.append(window.listVersions->cellText(row, column));
    return texts;
}

int rowOf(const windowDatabases& window, const QString& filename) {
    for (int row = 0; row < window.listVersions->rowCount(); ++row)
        if (window.recordAt(row).filename == filename)
            return row;
    return -1;
}

QPoint cellCentre(const ListBox& list, int row, int column) {
    return {list.columnViewportPosition(column) + list.columnWidth(column) / 2,
            list.rowViewportPosition(row) + list.rowHeight(row) / 2};
}

// A point of the row's band in that cell where no text reaches.
QPoint bandPoint(const ListBox& list, int row, int column) {
    return {list.columnViewportPosition(column) + list.columnWidth(column) - 8,
            list.rowViewportPosition(row) + 6};
}

// How many pixels of text colour the row's first cell shows on its band.
int darkPixelsInFirstCell(ListBox& list, int row) {
    const QImage image = list.grab().toImage();
    const int top = list.rowViewportPosition(row);
    int dark = 0;
    for (int y = top + 6; y < top + list.rowHeight(row) - 6; ++y)
        for (int x = 10; x < list.columnWidth(0); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 120)
                ++dark;
    return dark;
}

// Every item below `folder`, hidden ones included, as paths relative to it.
QStringList itemsBelow(const QString& folder) {
    QStringList items;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        items.append(QDir(folder).relativeFilePath(walk.next()));
    items.sort();
    return items;
}

// A desktop that, besides recording each message, notes what the versions folder holds at the
// moment the message is shown: a message waits for the user, who may quit from it.
class FolderWatchingSystem : public TestSystem {
public:
    explicit FolderWatchingSystem(QString folder) : mFolder(std::move(folder)) {}
    QList<QStringList> foldersAtMessages;
    void showMessage(QWidget* parent, const QString& title, const QString& text) override {
        foldersAtMessages.append(itemsBelow(mFolder));
        TestSystem::showMessage(parent, title, text);
    }

private:
    QString mFolder;
};

bool hasCloseButton(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowCloseButtonHint) &&
           (!window.windowHandle() ||
            window.windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
}

} // namespace

Q_DECLARE_METATYPE(Release)

class WindowDatabasesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> mServer;
    std::unique_ptr<FolderWatchingSystem> mSystem;
    std::unique_ptr<windowDatabases> mWindow;
    QString mIdentifier;
    QString mVersions;
    QStringList mOpened;
    int mTestNumber = 0;
    QByteArray mRelease;

    QString versionsFile(const QString& name) const { return mVersions + QLatin1Char('/') + name; }

    QString archiveUrl(const QString& name) const {
        return mServer->url(QStringLiteral("/zips/") + name).toString();
    }

    // The catalogue window on this test's server and data folder, with its list loaded. When
    // the list does not load, the test has failed (and gets the window as it is).
    windowDatabases& openWindow() {
        mWindow = std::make_unique<windowDatabases>(mIdentifier);
        mWindow->openRelease = [this](const QString& file) { mOpened.append(file); };
        mWindow->show();
        if (!QTest::qWaitFor([this] { return mWindow->listVersions->isVisible(); }, 15000))
            QTest::qFail("the catalogue did not load", __FILE__, __LINE__);
        return *mWindow;
    }

    void selectRows(const QList<int>& rows) {
        mWindow->listVersions->setSelectedRow(-1);
        for (int row : rows)
            mWindow->listVersions->setSelected(row, true);
    }

    bool waitForRunEnd() {
        return QTest::qWaitFor([this] { return !mWindow->isDownloading(); }, 15000);
    }

private Q_SLOTS:
    void initTestCase() {
        TestTls::trustTestCertificate();
        mRelease = releaseBytes("Downloaded");
    }

    void init() {
        mServer = std::make_unique<LoopbackServer>();
        qputenv("LOREBOOK_SERVER_URL", mServer->url(QStringLiteral("/")).toString().toUtf8());
        mIdentifier = QStringLiteral("test.catalogue.%1").arg(++mTestNumber);
        mVersions = DataPaths::userDataFolder() + QLatin1Char('/') + mIdentifier +
                    QStringLiteral("/versions");
        mSystem = std::make_unique<FolderWatchingSystem>(mVersions);
        QDir().mkpath(mVersions);
        mOpened.clear();
    }

    void cleanup() {
        mWindow.reset();
        mServer.reset();
        mSystem.reset();
    }

    void windowShowsItsControlsAsDesigned() {
        windowDatabases& window = openWindow();
        QCOMPARE(window.size(), windowDatabases::WindowSize);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tesselware Documentation Viewer"));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(hasCloseButton(window));
        QCOMPARE(window.Label1->geometry(), QRect(20, 39, 624, 41));
        QCOMPARE(window.Label1->font().pixelSize(), 16);
        QVERIFY(window.Label1->font().bold());
        QCOMPARE(window.listVersions->geometry(), QRect(20, 92, 624, 256));
        QCOMPARE(window.buttonContinue->geometry(), QRect(255, 360, 154, 32));
        QCOMPARE(window.buttonContinue->Text(), QStringLiteral("Continue"));
        QVERIFY(!window.buttonContinue->isEnabled());
        QCOMPARE(window.listVersions->defaultRowHeight(), 38);
        QCOMPARE(window.listVersions->columnCount(), 4);
        // Centred on the main display.
        QCOMPARE(window.frameGeometry().center().x() / 10, 1920 / 2 / 10);

        // The window's blue shows round the label and the button.
        const QImage shot = window.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(shot.pixel(5, 5), blue));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(255, 360), blue));
    }

    void catalogueMergesWithTheVersionsFolder_data() {
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("catalogueListed");
        QTest::newRow("plain HTTP on loopback") << int(LoopbackServer::Security::Plain) << true;
        QTest::newRow("HTTPS with a trusted certificate")
            << int(LoopbackServer::Security::TrustedTls) << true;
        QTest::newRow("HTTPS with an untrusted certificate lists local releases only")
            << int(LoopbackServer::Security::UntrustedTls) << false;
    }
    void catalogueMergesWithTheVersionsFolder() {
        QFETCH(int, security);
        QFETCH(bool, catalogueListed);
        mServer = std::make_unique<LoopbackServer>(LoopbackServer::Security(security));
        qputenv("LOREBOOK_SERVER_URL", mServer->url(QString()).toString().toUtf8());
        mServer->serve(cataloguePath,
                       catalogueOf(QStringLiteral("Tessel UI"),
                                   {{QStringLiteral("2.1"), QStringLiteral("ui-2.1.sqlite"),
                                     archiveUrl(QStringLiteral("ui-2.1.zip"))},
                                    {QString(), QStringLiteral("ui-2.0.sqlite"),
                                     archiveUrl(QStringLiteral("ui-2.0.zip"))}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("ui-2.0.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("_draft.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral(".ui-2.1.zip.part")), "left over");

        windowDatabases& window = openWindow();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QStringList mine{QStringLiteral("mine.sqlite"), QString(),
                               QStringLiteral("On ") + today, QStringLiteral("Location is Local")};
        if (catalogueListed) {
            QCOMPARE(window.listVersions->rowCount(), 3);
            QCOMPARE(rowTexts(window, 0),
                     (QStringList{QStringLiteral("Tessel UI"), QStringLiteral("Release 2.1"),
                                  QStringLiteral("On 2024-03-01"),
                                  QStringLiteral("Location is Remote")}));
            QCOMPARE(rowTexts(window, 1), (QStringList{QStringLiteral("Tessel UI"), QString(),
                                                       QStringLiteral("On 2024-03-01"),
                                                       QStringLiteral("Location is Local")}));
            QCOMPARE(rowTexts(window, 2), mine);
        } else {
            QCOMPARE(window.listVersions->rowCount(), 2);
            QCOMPARE(rowTexts(window, 0), mine);
            QCOMPARE(window.listVersions->cellText(1, 0), QStringLiteral("ui-2.0.sqlite"));
        }
        QVERIFY(window.listVersions->hasFocus() || !window.isActiveWindow());
        // An interrupted run's partial file is cleared away; nothing is reported.
        QVERIFY(!QFileInfo::exists(versionsFile(QStringLiteral(".ui-2.1.zip.part"))));
        QVERIFY(mSystem->messages.isEmpty());
    }

    // A server that answers the catalogue with endless brackets: the answer is cut off at its
    // cap or refused for its depth, memory stays bounded, the windows keep painting, and the
    // releases on disk are listed as for any unusable answer.
    void aHostileCatalogueIsRefusedWithinBounds_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("32 MiB of brackets, no length") << "endless";
        QTest::newRow("32 MiB of brackets, length announced") << "announced";
        QTest::newRow("brackets just under the cap") << "under";
    }
    void aHostileCatalogueIsRefusedWithinBounds() {
        QFETCH(QString, answer);
        const qint64 hostile = 32 * 1024 * 1024;
        const QByteArray piece(64 * 1024, '[');
        if (answer == QLatin1String("endless"))
            mServer->serveStream(cataloguePath, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
                                 piece, hostile);
        else if (answer == QLatin1String("announced"))
            mServer->serveStream(
                cataloguePath,
                "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(hostile) + "\r\n\r\n",
                piece, hostile);
        else
            mServer->serve(cataloguePath, QByteArray(1024 * 1024 - 1, '['));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);
        PaintWatch watch;
        watch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&watch));
        QTRY_VERIFY(watch.paints() > 0);

        const qint64 before = ProcessMemory::resetPeak();
        watch.restart();
        windowDatabases& window = openWindow();
        const qint64 grewKiB = ProcessMemory::peakKiB() - before;
        QVERIFY(stayedCalm(watch, grewKiB));
        QVERIFY(mServer->streamedBytes() < hostile / 4);
        QCOMPARE(window.listVersions->rowCount(), 1);
        QCOMPARE(window.listVersions->cellText(0, 0), QStringLiteral("mine.sqlite"));
        QVERIFY(mSystem->messages.isEmpty());
    }

    void rowsAreDrawnAsDesigned() {
        mServer->serve(cataloguePath,
                       catalogueOf(QStringLiteral("Tessel UI"),
                                   {{QStringLiteral("2.1"), QStringLiteral("remote.sqlite"),
                                     archiveUrl(QStringLiteral("remote.zip"))},
                                    {QStringLiteral("2.0"), QStringLiteral("local.sqlite"),
                                     archiveUrl(QStringLiteral("local.zip"))}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("local.sqlite")), mRelease);
        windowDatabases& window = openWindow();
        ListBox& list = *window.listVersions;
        QCOMPARE(list.rowCount(), 2);

        // Bold for a remote row, bold italic for a local one, near-white when selected.
        const auto textStyle = [&](int row) {
            QImage canvas(100, 38, QImage::Format_ARGB32);
            QPainter g(&canvas);
            window.listVersions_PaintCellText(g, canvas.size(), row, 0, 4, 20);
            return std::tuple(g.font().bold(), g.font().italic(), g.pen().color().rgb() & 0xFFFFFF);
        };
        QCOMPARE(textStyle(0), std::tuple(true, false, QRgb(0x333333)));
        QCOMPARE(textStyle(1), std::tuple(true, true, QRgb(0x333333)));
        list.setSelectedRow(1);
        QCOMPARE(textStyle(1), std::tuple(true, true, QRgb(0xFFFFFE)));

        // White bands, the selected one darker blue, the window's blue below the rows.
        QImage shot = list.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(shot.pixel(bandPoint(list, 0, 1)), Qt::white));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(bandPoint(list, 1, 1)),
                                          TesselColors::Darken(blue, 20)));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(300, 2 * 38 + 1), blue));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(300, 200), blue));
        // The band's outer ends are rounded: the very corner shows the blue.
        QVERIFY(WidgetTesting::nearColour(shot.pixel(0, 2), blue));
        QVERIFY(darkPixelsInFirstCell(list, 0) > 0);

        // A remote row at 42.5 %: the bar is blue to 42.5 % of the cell and white after it,
        // and the row shows no text at all.
        list.setCellTag(0, windowDatabases::LocationColumn, 42.5);
        shot = list.grab().toImage();
        const int left = list.columnViewportPosition(3);
        const int width = list.columnWidth(3);
        const int middle = list.rowViewportPosition(0) + 19;
        QVERIFY(WidgetTesting::nearColour(shot.pixel(left + int(width * 0.40), middle), blue));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(left + int(width * 0.45), middle), Qt::white));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(left + int(width * 0.90), middle), Qt::white));
        QCOMPARE(darkPixelsInFirstCell(list, 0), 0);
        // An empty bar when the total is unknown.
        list.setCellTag(0, windowDatabases::LocationColumn, 0.0);
        shot = list.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(shot.pixel(left + 20, middle), Qt::white));
    }

    void oneRemoteReleaseDownloadsUnpacksAndOpens() {
        mServer->serve(cataloguePath,
                       catalogueOf(QStringLiteral("Tessel UI"),
                                   {{QStringLiteral("2.1"), QStringLiteral("ui.sqlite"),
                                     archiveUrl(QStringLiteral("ui.zip"))}}));
        const QByteArray archive = zipOf({{"ui.sqlite", mRelease}});
        mServer->serveSlowly(QStringLiteral("/zips/ui.zip"), archive, archive.size() / 8 + 1, 30);
        windowDatabases& window = openWindow();
        TesselSettings settings(mIdentifier);
        std::unique_ptr<windowMain> browser;
        bool controlsBackWhenOpened = true;
        window.openRelease = [&](const QString& file) {
            controlsBackWhenOpened = window.listVersions->isEnabled() || hasCloseButton(window);
            mOpened.append(file);
            browser = std::make_unique<windowMain>(file, settings, System::instance());
            browser->show();
        };

        window.listVersions->setSelectedRow(0);
        QVERIFY(window.buttonContinue->isEnabled());
        Q_EMIT window.buttonContinue->Pressed();
        QVERIFY(window.isDownloading());
        QVERIFY(!window.listVersions->isEnabled());
        QVERIFY(!window.buttonContinue->isEnabled());
        QVERIFY(!hasCloseButton(window));
        // The desktop's close is refused while the run lasts.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(
            window.listVersions->cellTag(0, windowDatabases::LocationColumn).isValid(), 10000);
        const double percent =
            window.listVersions->cellTag(0, windowDatabases::LocationColumn).toDouble();
        QVERIFY(percent >= 0 && percent < 100);
        // The archive arrives apart from the releases, in a folder only this user can enter.
        for (const QString& item : itemsBelow(mVersions))
            QVERIFY2(item.startsWith(QStringLiteral(".downloads")), qPrintable(item));
        QCOMPARE(QFileInfo(versionsFile(QStringLiteral(".downloads"))).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser);

        QVERIFY(waitForRunEnd());
        QCOMPARE(mOpened, QStringList{versionsFile(QStringLiteral("ui.sqlite"))});
        QVERIFY(!controlsBackWhenOpened);
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("ui.sqlite"))), mRelease);
        QCOMPARE(itemsBelow(mVersions),
                 (QStringList{QStringLiteral(".downloads"), QStringLiteral("ui.sqlite")}));
        QCOMPARE(window.listVersions->cellText(0, 3), QStringLiteral("Location is Local"));
        QVERIFY(!window.listVersions->cellTag(0, windowDatabases::LocationColumn).isValid());
        QVERIFY(window.recordAt(0).isLocal());
        QVERIFY(window.listVersions->isEnabled());
        QVERIFY(window.buttonContinue->isEnabled());
        QVERIFY(hasCloseButton(window));
        QVERIFY(mSystem->messages.isEmpty());

        // The release really opens in a browser window.
        QTRY_COMPARE_WITH_TIMEOUT(
            WidgetTesting::control<QStackedWidget>(*browser, "pages")->currentIndex(),
            int(windowMain::PanelHome), 20000);

        // Closing now only hides the catalogue; quitting closes it.
        QVERIFY(!window.close());
        QVERIFY(!window.isVisible());
        window.show();
        window.closeForQuit();
        QVERIFY(!window.isVisible());
    }

    void failedDownloadsReportAndTheQueueGoesOn() {
        mServer->serve(
            cataloguePath,
            catalogueOf(QStringLiteral("P"),
                        {{QStringLiteral("1"), QStringLiteral("missing.sqlite"),
                          archiveUrl(QStringLiteral("missing.zip"))},
                         {QStringLiteral("2"), QStringLiteral("no-length.sqlite"),
                          archiveUrl(QStringLiteral("no-length.zip"))},
                         {QStringLiteral("3"), QStringLiteral("refused.sqlite"),
                          LoopbackServer::refusedUrl(QStringLiteral("/refused.zip")).toString()},
                         {QStringLiteral("4"), QStringLiteral("later.sqlite"),
                          archiveUrl(QStringLiteral("later.zip"))}}));
        mServer->serve(QStringLiteral("/zips/missing.zip"), "gone", 404);
        const QByteArray archive = zipOf({{"no-length.sqlite", mRelease}});
        mServer->serveSlowly(QStringLiteral("/zips/no-length.zip"), archive, archive.size() / 8 + 1,
                             100, LoopbackServer::Length::Unsent);
        windowDatabases& window = openWindow();

        // Continue on rows 0 to 2: the 404 is reported and the next row starts; a body without
        // a length shows an empty bar and still arrives; the refused connection ends the run.
        selectRows({0, 1, 2});
        window.launchSelected();
        QTRY_VERIFY_WITH_TIMEOUT(
            window.listVersions->cellTag(1, windowDatabases::LocationColumn).isValid(), 10000);
        QCOMPARE(window.listVersions->cellTag(1, windowDatabases::LocationColumn).toDouble(), 0.0);
        QVERIFY(waitForRunEnd());
        QCOMPARE(mSystem->messages.size(), 2);
        QCOMPARE(
            mSystem->messages[0],
            QStringLiteral("Tesselware Documentation Viewer: Failed to download file "
                           "missing.zip.\n\nPlease open a support ticket or try again later."));
        QVERIFY2(mSystem->messages[1].startsWith(
                     QStringLiteral("Tesselware Documentation Viewer: Unable to retrieve "
                                    "database\n\n")),
                 qPrintable(mSystem->messages[1]));
        QVERIFY2(mSystem->messages[1].endsWith(QStringLiteral(" (1)")),
                 qPrintable(mSystem->messages[1]));
        QCOMPARE(window.listVersions->cellText(0, 3), QStringLiteral("Location is Remote"));
        QCOMPARE(window.listVersions->cellText(1, 3), QStringLiteral("Location is Local"));
        QCOMPARE(window.listVersions->cellText(2, 3), QStringLiteral("Location is Remote"));
        // No bar is left standing on a failed row: its texts show again.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!window.listVersions->cellTag(row, windowDatabases::LocationColumn).isValid());
        QVERIFY(window.listVersions->isEnabled());
        QVERIFY(hasCloseButton(window));
        // The run failed, so nothing opens, now or on the back of a later download.
        QVERIFY(mOpened.isEmpty());

        // A stale connection never reaches the window.
        FileDownload stale;
        window.onFileReceived(&stale, archiveUrl(QStringLiteral("x.zip")), 404, QString());
        window.onFileError(&stale, QStringLiteral("late"), 99);
        QCOMPARE(mSystem->messages.size(), 2);

        mServer->serve(QStringLiteral("/zips/later.zip"), zipOf({{"later.sqlite", mRelease}}));
        mSystem->menuChoice = QStringLiteral("Download");
        QTest::mouseClick(window.listVersions->viewport(), Qt::RightButton, {},
                          cellCentre(*window.listVersions, 3, 0));
        QVERIFY(waitForRunEnd());
        QCOMPARE(window.listVersions->cellText(3, 3), QStringLiteral("Location is Local"));
        QVERIFY(mOpened.isEmpty());
    }

    void archivesThatYieldNoReleaseLeaveNothingBehind_data() {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray other = releaseBytes("Other");
        QTest::newRow("entries climbing out and another release's name")
            << zipOf({{"../ui.sqlite", other},
                      {"../../escaped.sqlite", other},
                      {"neighbour.sqlite", other}});
        QTest::newRow("link named as the database")
            << zipOf({{"ui.sqlite", {}, Entry::Kind::Symlink, "../neighbour.sqlite"}});
        QTest::newRow("entry that is not SQLite") << zipOf({{"ui.sqlite", "plain text"}});
        QTest::newRow("database the viewer could not load")
            << zipOf({{"ui.sqlite", databaseBytes("CREATE TABLE objects (id, name, parent);"
                                                  "INSERT INTO objects VALUES (1, 'A', NULL)")}});
        const QByteArray good = zipOf({{"ui.sqlite", other}});
        QTest::newRow("truncated archive") << good.left(good.size() / 2);
        QTest::newRow("inflating past the limit")
            << zipOf({{"ui.sqlite", other + QByteArray(4 << 20, '\0')}});
    }
    void archivesThatYieldNoReleaseLeaveNothingBehind() {
        QFETCH(QByteArray, archive);
        mServer->serve(
            cataloguePath,
            catalogueOf(QStringLiteral("P"), {{QStringLiteral("1"), QStringLiteral("ui.sqlite"),
                                               archiveUrl(QStringLiteral("ui.zip"))},
                                              {QStringLiteral("2"), QStringLiteral("fresh.sqlite"),
                                               archiveUrl(QStringLiteral("fresh.zip"))}}));
        mServer->serve(QStringLiteral("/zips/ui.zip"), archive);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("neighbour.sqlite")), mRelease);
        windowDatabases& window = openWindow();
        window.unpackByteLimit = 1 << 20;

        selectRows({0, 1});
        window.launchSelected();
        QVERIFY(waitForRunEnd());
        QCOMPARE(mSystem->messages.first(),
                 QStringLiteral("Tesselware Documentation Viewer: Failed to extract file "
                                "ui.zip.\n\nPlease open a support ticket or try again later."));
        // The archive was gone before the message showed, so quitting from it leaves nothing.
        const QStringList onlyTheNeighbour{QStringLiteral(".downloads"),
                                           QStringLiteral("neighbour.sqlite")};
        QCOMPARE(mSystem->foldersAtMessages.first(), onlyTheNeighbour);
        QCOMPARE(itemsBelow(mVersions), onlyTheNeighbour);
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("neighbour.sqlite"))), mRelease);
        QCOMPARE(QDir(mVersions + QStringLiteral("/.."))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("versions")});
        QCOMPARE(window.listVersions->cellText(0, 3), QStringLiteral("Location is Remote"));
        // The second row's archive is missing: the queue went on to it.
        QCOMPARE(mSystem->messages.size(), 2);
        QVERIFY(window.listVersions->isEnabled());
        // Nothing arrived, so nothing opens.
        QVERIFY(mOpened.isEmpty());
    }

    // However the catalogue names archives, an archive never lands on a release's file: not
    // on its own release, not on another one, in no letter case.
    void archiveNamesNeverMeetReleases_data() {
        // Each release's "url" here is its archive's name on the test server.
        QTest::addColumn<QList<Release>>("catalogue");
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QString>("fetched");
        QTest::newRow("archive named as its own release")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("notes.db"),
                               QStringLiteral("notes.db")}}
            << QStringList{} << QStringLiteral("notes.db");
        QTest::newRow("archive named as another release")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("guide.db"),
                               QStringLiteral("guide.zip")},
                              {QStringLiteral("2"), QStringLiteral("api.db"),
                               QStringLiteral("guide.db")}}
            << QStringList{QStringLiteral("guide.db")} << QStringLiteral("api.db");
        QTest::newRow("archive named as another release in other letter case")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("Guide.DB"),
                               QStringLiteral("guide.zip")},
                              {QStringLiteral("2"), QStringLiteral("api.db"),
                               QStringLiteral("GUIDE.db")}}
            << QStringList{QStringLiteral("Guide.DB")} << QStringLiteral("api.db");
        QTest::newRow("archive named as a release on disk only")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("new.sqlite"),
                               QStringLiteral("mine.sqlite")}}
            << QStringList{QStringLiteral("mine.sqlite")} << QStringLiteral("new.sqlite");
    }
    void archiveNamesNeverMeetReleases() {
        QFETCH(QList<Release>, catalogue);
        QFETCH(QStringList, onDisk);
        QFETCH(QString, fetched);
        for (Release& release : catalogue) {
            if (release.filename == fetched)
                mServer->serve(QStringLiteral("/zips/") + release.url,
                               zipOf({{QFile::encodeName(fetched), mRelease}}));
            release.url = archiveUrl(release.url);
        }
        mServer->serve(cataloguePath, catalogueOf(QStringLiteral("P"), catalogue));
        const QByteArray kept = releaseBytes("Kept");
        for (const QString& name : onDisk)
            ZipFixtures::writeFile(versionsFile(name), kept);
        windowDatabases& window = openWindow();

        selectRows({rowOf(window, fetched)});
        window.launchSelected();
        QVERIFY(waitForRunEnd());
        QCOMPARE(mSystem->messages, QStringList{});
        QCOMPARE(mOpened, QStringList{versionsFile(fetched)});
        QCOMPARE(ZipFixtures::readFile(versionsFile(fetched)), mRelease);
        for (const QString& name : onDisk)
            QCOMPARE(ZipFixtures::readFile(versionsFile(name)), kept);
        QStringList expected = onDisk + QStringList{QStringLiteral(".downloads"), fetched};
        expected.sort();
        QCOMPARE(itemsBelow(mVersions), expected);
    }

    // Releases already on disk open as they are; only the missing ones are fetched, and a
    // row that has nothing to fetch holds up none behind it.
    void aMixedSelectionFetchesOnlyWhatIsMissing() {
        mServer->serve(cataloguePath,
                       catalogueOf(QStringLiteral("P"),
                                   {{QStringLiteral("1"), QStringLiteral("here.sqlite"),
                                     archiveUrl(QStringLiteral("here.zip"))},
                                    {QStringLiteral("2"), QStringLiteral("first.sqlite"),
                                     archiveUrl(QStringLiteral("first.zip"))},
                                    {QStringLiteral("3"), QStringLiteral("also-here.sqlite"),
                                     archiveUrl(QStringLiteral("also-here.zip"))},
                                    {QStringLiteral("4"), QStringLiteral("second.sqlite"),
                                     archiveUrl(QStringLiteral("second.zip"))}}));
        mServer->serve(QStringLiteral("/zips/first.zip"), zipOf({{"first.sqlite", mRelease}}));
        mServer->serve(QStringLiteral("/zips/second.zip"), zipOf({{"second.sqlite", mRelease}}));
        for (const char* name : {"here.sqlite", "also-here.sqlite", "mine.sqlite"})
            ZipFixtures::writeFile(versionsFile(QString::fromLatin1(name)), mRelease);
        windowDatabases& window = openWindow();
        QCOMPARE(rowOf(window, QStringLiteral("mine.sqlite")), 4);

        selectRows({0, 1, 2, 3, 4});
        Q_EMIT window.buttonContinue->Pressed();
        // What comes before the first missing release opens at once.
        QCOMPARE(mOpened, QStringList{versionsFile(QStringLiteral("here.sqlite"))});
        QVERIFY(waitForRunEnd());
        QCOMPARE(mSystem->messages, QStringList{});
        QCOMPARE(mOpened, (QStringList{versionsFile(QStringLiteral("here.sqlite")),
                                       versionsFile(QStringLiteral("first.sqlite")),
                                       versionsFile(QStringLiteral("also-here.sqlite")),
                                       versionsFile(QStringLiteral("second.sqlite")),
                                       versionsFile(QStringLiteral("mine.sqlite"))}));
        QCOMPARE(mServer->requests(QStringLiteral("/zips/here.zip")), 0);
        QCOMPARE(mServer->requests(QStringLiteral("/zips/also-here.zip")), 0);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(window.listVersions->cellText(row, 3), QStringLiteral("Location is Local"));
    }

    void fullDiskSaysWhyAndKeepsTheOldRelease() {
        mServer->serve(
            cataloguePath,
            catalogueOf(QStringLiteral("P"), {{QStringLiteral("1"), QStringLiteral("ui.sqlite"),
                                               archiveUrl(QStringLiteral("ui.zip"))},
                                              {QStringLiteral("2"), QStringLiteral("new.sqlite"),
                                               archiveUrl(QStringLiteral("new.zip"))}}));
        // Small to download, too large to unpack on a disk that holds 256 KiB more.
        mServer->serve(QStringLiteral("/zips/new.zip"),
                       zipOf({{"new.sqlite", mRelease + QByteArray(2 << 20, 'x')}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("ui.sqlite")), mRelease);
        windowDatabases& window = openWindow();

        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved;
        full.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &full);
        selectRows({1});
        window.downloadSelected();
        const bool ended = waitForRunEnd();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
        QVERIFY(ended);

        QCOMPARE(mSystem->messages.size(), 1);
        const QString message = mSystem->messages.first();
        QVERIFY2(message.startsWith(QStringLiteral("Tesselware Documentation Viewer: Failed to "
                                                   "extract file new.zip.\n\nLorebook could "
                                                   "not write the release into")),
                 qPrintable(message));
        QVERIFY(
            message.endsWith(QStringLiteral("Please open a support ticket or try again later.")));
        QCOMPARE(window.listVersions->cellText(1, 3), QStringLiteral("Location is Remote"));
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("ui.sqlite"))), mRelease);
        QCOMPARE(itemsBelow(mVersions),
                 (QStringList{QStringLiteral(".downloads"), QStringLiteral("ui.sqlite")}));
    }

    void contextMenuOffersWhatTheRowAllows() {
        mServer->serve(
            cataloguePath,
            catalogueOf(QStringLiteral("P"), {{QStringLiteral("1"), QStringLiteral("remote.sqlite"),
                                               archiveUrl(QStringLiteral("remote.zip"))},
                                              {QStringLiteral("2"), QStringLiteral("local.sqlite"),
                                               archiveUrl(QStringLiteral("local.zip"))}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("local.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);
        windowDatabases& window = openWindow();
        ListBox& list = *window.listVersions;
        const auto captions = [this] {
            QStringList shown;
            for (const PopUpMenuItem& item : mSystem->menus.last())
                shown.append(item.caption + (item.enabled ? QString() : QStringLiteral(" (off)")));
            return shown;
        };

        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 0, 1));
        QCOMPARE(captions(), (QStringList{QStringLiteral("Download"), QStringLiteral("-"),
                                          QStringLiteral("Delete (off)")}));
        QCOMPARE(list.selectedRows(), QList<int>{0});
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 1, 2));
        QCOMPARE(captions(), (QStringList{QStringLiteral("View"), QStringLiteral("-"),
                                          QStringLiteral("Delete")}));
        QCOMPARE(list.selectedRows(), QList<int>{1});
        // Below the rows there is no menu.
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, QPoint(100, 240));
        QCOMPARE(mSystem->menus.size(), 2);
        // The menu key offers the selected row's menu.
        list.setSelectedRow(0);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  list.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&list, &menuKey);
        QCOMPARE(mSystem->menus.size(), 3);
        QCOMPARE(captions().first(), QStringLiteral("Download"));

        mSystem->menuChoice = QStringLiteral("View");
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 1, 0));
        QCOMPARE(mOpened, QStringList{versionsFile(QStringLiteral("local.sqlite"))});

        // Deleting: the catalogue release turns remote, the local-only one leaves the list.
        // The release's journal files go with it.
        for (const char* journal : {"-wal", "-shm", "-journal"})
            ZipFixtures::writeFile(
                versionsFile(QStringLiteral("local.sqlite") + QLatin1String(journal)), "journal");
        mSystem->menuChoice = QStringLiteral("Delete");
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 1, 0));
        QTRY_VERIFY(list.isVisible());
        QCOMPARE(QDir(mVersions).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("mine.sqlite")});
        QCOMPARE(list.cellText(1, 3), QStringLiteral("Location is Remote"));
        QCOMPARE(list.selectedRows(), QList<int>{1});
        QCOMPARE(rowOf(window, QStringLiteral("mine.sqlite")), 2);
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 2, 0));
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(rowOf(window, QStringLiteral("mine.sqlite")), -1);
        QVERIFY(list.selectedRows().isEmpty());
        // With nothing selected, there is nothing to continue with.
        QVERIFY(!window.buttonContinue->isEnabled());
    }

    void returnAndDoubleClickOpenTheSelection() {
        ZipFixtures::writeFile(versionsFile(QStringLiteral("a.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("b.sqlite")), mRelease);
        windowDatabases& window = openWindow();
        ListBox& list = *window.listVersions;
        QCOMPARE(list.rowCount(), 2);

        // Nothing selected: a double click below the rows opens nothing.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 200));
        QVERIFY(mOpened.isEmpty());

        selectRows({0, 1});
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(mOpened, (QStringList{versionsFile(QStringLiteral("a.sqlite")),
                                       versionsFile(QStringLiteral("b.sqlite"))}));
        // Return went to the window, not to the list: the selection is as it was.
        QCOMPARE(list.selectedRows(), (QList<int>{0, 1}));

        mOpened.clear();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(list, 1, 1));
        QCOMPARE(list.selectedRows(), QList<int>{1});
        QVERIFY(mOpened.isEmpty());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cellCentre(list, 1, 1));
        QCOMPARE(mOpened, QStringList{versionsFile(QStringLiteral("b.sqlite"))});
    }
};

LOREBOOK_TEST_MAIN(WindowDatabasesTest)
#include "tst_windowdatabases.moc"
