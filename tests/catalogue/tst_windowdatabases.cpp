#include "CatalogueFixtures.h"
#include "DataPaths.h"
#include "DownloadRun.h"
#include "ListBox.h"
#include "LoopbackServer.h"
#include "ProgressWheel.h"
#include "ReleaseRowPainter.h"
#include "TesselBadge.h"
#include "TesselColors.h"
#include "TesselSettings.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"
#include "windowDatabases.h"
#include "windowMain.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace CatalogueFixtures;
using WidgetTesting::control;

namespace {

const QColor blue = QColor::fromRgb(windowDatabases::BackgroundColor);

ListBox& listOf(const windowDatabases& window) {
    return *control<ListBox>(window, "listVersions");
}

TesselBadge& continueOf(const windowDatabases& window) {
    return *control<TesselBadge>(window, "buttonContinue");
}

QStringList rowTexts(const ListBox& list, int row) {
    QStringList texts;
    for (int column = 0; column < windowDatabases::ColumnCount; ++column)
        texts.append(list.cellText(row, column));
    return texts;
}

// The row whose first column reads `text`, or -1.
int rowNamed(const ListBox& list, const QString& text) {
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.cellText(row, 0) == text)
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

// How many pixels of text colour the row's first cell shows on its band: dark text on a white
// band, near-white text on a selected one.
int textPixelsInFirstCell(ListBox& list, int row) {
    const QImage image = list.grab().toImage();
    const bool selected = list.isSelected(row);
    const int top = list.rowViewportPosition(row);
    int text = 0;
    for (int y = top + 6; y < top + list.rowHeight(row) - 6; ++y)
        for (int x = 10; x < list.columnWidth(0); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (selected ? pixel.lightness() > 200 : pixel.lightness() < 120)
                ++text;
        }
    return text;
}

bool hasCloseButton(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowCloseButtonHint) &&
           (!window.windowHandle() ||
            window.windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint));
}

// Quits a local event loop when the widget it watches is shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QEventLoop& loop) : mLoop(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            mLoop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& mLoop;
};

// Waits, on its show event, until `widget` is shown. False when it is still hidden after 15 s.
[[nodiscard]] bool shows(QWidget& widget) {
    if (widget.isVisible())
        return true;
    QEventLoop loop;
    ShowWatch watch(loop);
    widget.installEventFilter(&watch);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    widget.removeEventFilter(&watch);
    return widget.isVisible();
}

// Waits on the stack's signal until it shows panel `index`. False when it does not in 20 s.
[[nodiscard]] bool reachesPanel(QStackedWidget& pages, int index) {
    QSignalSpy changed(&pages, &QStackedWidget::currentChanged);
    while (pages.currentIndex() != index)
        if (!changed.wait(20000))
            return false;
    return true;
}

} // namespace

class WindowDatabasesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> mServer;
    std::unique_ptr<UpdateServerOverride> mServerAddress;
    std::unique_ptr<TestSystem> mSystem;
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

    // The catalogue window on this test's server and data folder, shown. Its list is loaded
    // when listShown() says so.
    windowDatabases& showWindow() {
        mWindow = std::make_unique<windowDatabases>(mIdentifier, *mSystem);
        mWindow->setOpenRelease([this](const QString& file) { mOpened.append(file); });
        mWindow->show();
        return *mWindow;
    }

    [[nodiscard]] bool listShown() { return shows(listOf(*mWindow)); }

    void selectRows(const QList<int>& rows) {
        ListBox& list = listOf(*mWindow);
        list.setSelectedRow(-1);
        for (int row : rows)
            list.setSelected(row, true);
    }

private Q_SLOTS:
    void initTestCase() { mRelease = releaseBytes("Downloaded"); }

    void init() {
        mServer = std::make_unique<LoopbackServer>();
        mServerAddress = std::make_unique<UpdateServerOverride>(mServer->url(QString()));
        mIdentifier = QStringLiteral("test.catalogue.%1").arg(++mTestNumber);
        mVersions = DataPaths::userDataFolder() + QLatin1Char('/') + mIdentifier +
                    QStringLiteral("/versions");
        mSystem = std::make_unique<TestSystem>();
        QDir().mkpath(mVersions);
        mOpened.clear();
    }

    void cleanup() {
        mWindow.reset();
        mServerAddress.reset();
        mServer.reset();
        mSystem.reset();
    }

    void windowShowsItsControlsAsDesigned() {
        mServer->serve(cataloguePath,
                       catalogueOf(QStringLiteral("Tessel UI"),
                                   {{QStringLiteral("2.1"), QStringLiteral("ui-2.1.sqlite"),
                                     archiveUrl(QStringLiteral("ui-2.1.zip"))},
                                    {QString(), QStringLiteral("ui-2.0.sqlite"),
                                     archiveUrl(QStringLiteral("ui-2.0.zip"))}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("ui-2.0.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);

        windowDatabases& window = showWindow();
        ListBox& list = listOf(window);
        auto& wheel = *control<ProgressWheel>(window, "ProgressWheel1");
        // The wheel turns while the catalogue comes, the list in its place once it is there.
        QVERIFY(wheel.isVisible());
        QVERIFY(!list.isVisible());
        QVERIFY(listShown());
        QVERIFY(!wheel.isVisible());

        QCOMPARE(window.size(), windowDatabases::WindowSize);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tesselware Documentation Viewer"));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(hasCloseButton(window));
        const auto& label = *control<QLabel>(window, "Label1");
        QCOMPARE(label.geometry(), QRect(20, 39, 624, 41));
        QCOMPARE(label.font().pixelSize(), 16);
        QVERIFY(label.font().bold());
        QCOMPARE(label.text(), QStringLiteral("Choose the Tesselware documentation database that "
                                              "you wish to view."));
        QCOMPARE(wheel.geometry(), QRect(324, 212, 16, 16));
        QCOMPARE(list.geometry(), QRect(20, 92, 624, 256));
        TesselBadge& button = continueOf(window);
        QCOMPARE(button.geometry(), QRect(255, 360, 154, 32));
        QCOMPARE(button.Text(), QStringLiteral("Continue"));
        QCOMPARE(list.defaultRowHeight(), 38);
        QCOMPARE(list.columnCount(), 4);
        // Centred on the main display.
        QCOMPARE(window.frameGeometry().center().x() / 10, 1920 / 2 / 10);

        // The rows as they read: catalogue releases, then those found only on disk.
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(
            rowTexts(list, 0),
            (QStringList{QStringLiteral("Tessel UI"), QStringLiteral("Release 2.1"),
                         QStringLiteral("On 2024-03-01"), QStringLiteral("Location is Remote")}));
        QCOMPARE(rowTexts(list, 1), (QStringList{QStringLiteral("Tessel UI"), QString(),
                                                 QStringLiteral("On 2024-03-01"),
                                                 QStringLiteral("Location is Local")}));
        QCOMPARE(rowTexts(list, 2),
                 (QStringList{QStringLiteral("mine.sqlite"), QString(),
                              QStringLiteral("On ") + QDate::currentDate().toString(Qt::ISODate),
                              QStringLiteral("Location is Local")}));
        QVERIFY(list.hasFocus() || !window.isActiveWindow());
        QVERIFY(mSystem->messages.isEmpty());

        // Continue is there to press only while something is selected.
        QVERIFY(!button.isEnabled());
        list.setSelectedRow(1);
        QVERIFY(button.isEnabled());
        list.setSelectedRow(-1);
        QVERIFY(!button.isEnabled());

        // The window's blue shows round the label and the button.
        const QImage shot = window.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(shot.pixel(5, 5), blue));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(255, 360), blue));
    }

    void rowsAreDrawnAsDesigned() {
        mServer->serve(cataloguePath,
                       catalogueOf(QStringLiteral("Tessel UI"),
                                   {{QStringLiteral("2.1"), QStringLiteral("remote.sqlite"),
                                     archiveUrl(QStringLiteral("remote.zip"))},
                                    {QStringLiteral("2.0"), QStringLiteral("local.sqlite"),
                                     archiveUrl(QStringLiteral("local.zip"))}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("local.sqlite")), mRelease);
        windowDatabases& window = showWindow();
        QVERIFY(listShown());
        ListBox& list = listOf(window);
        QCOMPARE(list.rowCount(), 2);

        // White bands, the selected one darker blue, the window's blue below the rows.
        list.setSelectedRow(1);
        const QImage shot = list.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(shot.pixel(bandPoint(list, 0, 1)), Qt::white));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(bandPoint(list, 1, 1)),
                                          TesselColors::Darken(blue, 20)));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(300, 2 * 38 + 1), blue));
        QVERIFY(WidgetTesting::nearColour(shot.pixel(300, 200), blue));
        // The band's outer ends are rounded: the very corner shows the blue.
        QVERIFY(WidgetTesting::nearColour(shot.pixel(0, 2), blue));
        QVERIFY(textPixelsInFirstCell(list, 0) > 0);

        // Bold for a remote row, bold italic for a local one, near-white when selected.
        using ReleaseRowPainter::RowLook;
        const auto textStyle = [](const RowLook& look) {
            QImage canvas(100, 38, QImage::Format_ARGB32);
            QPainter g(&canvas);
            ReleaseRowPainter::paintCellText(g, canvas.size(), QStringLiteral("Tessel UI"), 4, 20,
                                             look);
            return std::tuple(g.font().bold(), g.font().italic(), g.pen().color().rgb() & 0xFFFFFF);
        };
        QCOMPARE(textStyle({false, false, {}}), std::tuple(true, false, QRgb(0x333333)));
        QCOMPARE(textStyle({false, true, {}}), std::tuple(true, true, QRgb(0x333333)));
        QCOMPARE(textStyle({true, true, {}}), std::tuple(true, true, QRgb(0xFFFFFE)));

        // A remote row at 42.5 %: the bar is blue to 42.5 % of the cell and white after it,
        // and the row shows no text at all; an empty bar when the total is unknown.
        const QSize cell(list.columnWidth(3), 38);
        const auto bar = [&](double percent) {
            QImage canvas(cell, QImage::Format_ARGB32);
            QPainter g(&canvas);
            ReleaseRowPainter::paintCellBackground(g, cell, windowDatabases::LocationColumn,
                                                   {false, false, percent});
            return canvas;
        };
        const int middle = 19;
        const QImage partWay = bar(42.5);
        QVERIFY(WidgetTesting::nearColour(partWay.pixel(int(cell.width() * 0.40), middle), blue));
        QVERIFY(
            WidgetTesting::nearColour(partWay.pixel(int(cell.width() * 0.45), middle), Qt::white));
        QVERIFY(
            WidgetTesting::nearColour(partWay.pixel(int(cell.width() * 0.90), middle), Qt::white));
        QVERIFY(WidgetTesting::nearColour(bar(0.0).pixel(20, middle), Qt::white));
        QImage textless(100, 38, QImage::Format_ARGB32);
        textless.fill(Qt::white);
        {
            QPainter g(&textless);
            ReleaseRowPainter::paintCellText(g, textless.size(), QStringLiteral("Tessel UI"), 4, 20,
                                             {false, false, 42.5});
        }
        for (int y = 0; y < textless.height(); ++y)
            for (int x = 0; x < textless.width(); ++x)
                QCOMPARE(QColor(textless.pixel(x, y)), QColor(Qt::white));
    }

    // The whole way through the window: Continue on a remote release, the controls held and
    // the bar in its row while it downloads, the release opening in a real browser window,
    // the window back as it was, and closing that only hides it.
    void oneRemoteReleaseDownloadsUnpacksAndOpens() {
        mServer->serve(cataloguePath,
                       catalogueOf(QStringLiteral("Tessel UI"),
                                   {{QStringLiteral("2.1"), QStringLiteral("ui.sqlite"),
                                     archiveUrl(QStringLiteral("ui.zip"))}}));
        const QByteArray archive = zipOf({{"ui.sqlite", mRelease}});
        // The network reports progress at most every 100 ms: the body takes twice that.
        mServer->serveSlowly(QStringLiteral("/zips/ui.zip"), archive, archive.size() / 20 + 1, 10);
        windowDatabases& window = showWindow();
        QVERIFY(listShown());
        ListBox& list = listOf(window);
        TesselBadge& button = continueOf(window);
        TesselSettings settings(mIdentifier);
        std::unique_ptr<windowMain> browser;
        bool controlsBackWhenOpened = true;
        window.setOpenRelease([&](const QString& file) {
            controlsBackWhenOpened = list.isEnabled() || hasCloseButton(window);
            mOpened.append(file);
            browser = std::make_unique<windowMain>(file, settings, *mSystem);
            browser->show();
        });
        auto& run = *control<DownloadRun>(window, "downloadRun");
        QSignalSpy progress(&run, &DownloadRun::rowProgress);
        QSignalSpy ended(&run, &DownloadRun::ended);

        list.setSelectedRow(0);
        QVERIFY(button.isEnabled());
        Q_EMIT button.Pressed();
        QVERIFY(!list.isEnabled());
        QVERIFY(!button.isEnabled());
        QVERIFY(!hasCloseButton(window));
        // The desktop's close is refused while the run lasts.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());

        // The row shows its bar, and no text, while the archive comes.
        QVERIFY(progress.wait(10000));
        QCOMPARE(textPixelsInFirstCell(list, 0), 0);
        const QImage shot = list.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(
            shot.pixel(list.columnViewportPosition(3) + list.columnWidth(3) - 20, 19), Qt::white));

        QVERIFY(ended.wait(15000));
        QCOMPARE(mOpened, QStringList{versionsFile(QStringLiteral("ui.sqlite"))});
        QVERIFY(!controlsBackWhenOpened);
        QCOMPARE(list.cellText(0, 3), QStringLiteral("Location is Local"));
        QVERIFY(textPixelsInFirstCell(list, 0) > 0);
        QVERIFY(list.isEnabled());
        QVERIFY(button.isEnabled());
        QVERIFY(hasCloseButton(window));
        QVERIFY(mSystem->messages.isEmpty());

        // The release really opens in a browser window.
        QVERIFY(
            reachesPanel(*control<QStackedWidget>(*browser, "pages"), int(windowMain::PanelHome)));

        // Now local, Continue opens it at once, with no run.
        mOpened.clear();
        Q_EMIT button.Pressed();
        QCOMPARE(mOpened, QStringList{versionsFile(QStringLiteral("ui.sqlite"))});
        QCOMPARE(ended.size(), 1);

        // Closing now only hides the catalogue; quitting closes it.
        QVERIFY(!window.close());
        QVERIFY(!window.isVisible());
        window.show();
        window.closeForQuit();
        QVERIFY(!window.isVisible());
    }

    void contextMenuOffersWhatTheRowAllows() {
        mServer->serve(
            cataloguePath,
            catalogueOf(QStringLiteral("P"), {{QStringLiteral("1"), QStringLiteral("remote.sqlite"),
                                               archiveUrl(QStringLiteral("remote.zip"))},
                                              {QStringLiteral("2"), QStringLiteral("local.sqlite"),
                                               archiveUrl(QStringLiteral("local.zip"))}}));
        mServer->serve(QStringLiteral("/zips/remote.zip"), "gone", 404);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("local.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);
        windowDatabases& window = showWindow();
        QVERIFY(listShown());
        ListBox& list = listOf(window);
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

        // "Download" fetches the row; a failure is told in the window's own words, and the
        // row stays remote.
        mSystem->menuChoice = QStringLiteral("Download");
        QSignalSpy ended(control<DownloadRun>(window, "downloadRun"), &DownloadRun::ended);
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 0, 0));
        QVERIFY(ended.wait(15000));
        QCOMPARE(mSystem->messages,
                 QStringList{QStringLiteral("Tesselware Documentation Viewer: Failed to download "
                                            "file remote.zip.\n\nPlease open a support ticket or "
                                            "try again later.")});
        QCOMPARE(list.cellText(0, 3), QStringLiteral("Location is Remote"));
        QVERIFY(textPixelsInFirstCell(list, 0) > 0);
        QVERIFY(list.isEnabled() && continueOf(window).isEnabled() && hasCloseButton(window));
        QVERIFY(mOpened.isEmpty());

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
        QVERIFY(list.isVisible());
        QCOMPARE(QDir(mVersions).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("mine.sqlite")});
        QCOMPARE(list.cellText(1, 3), QStringLiteral("Location is Remote"));
        QCOMPARE(list.selectedRows(), QList<int>{1});
        QCOMPARE(rowNamed(list, QStringLiteral("mine.sqlite")), 2);
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 2, 0));
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(rowNamed(list, QStringLiteral("mine.sqlite")), -1);
        QVERIFY(list.selectedRows().isEmpty());
        // With nothing selected, there is nothing to continue with.
        QVERIFY(!continueOf(window).isEnabled());
    }

    // Deleting a release open in a window asks first; agreed, its windows close with it.
    void deletingAnOpenReleaseAsksAndClosesItsWindows() {
        ZipFixtures::writeFile(versionsFile(QStringLiteral("open.sqlite")), mRelease);
        windowDatabases& window = showWindow();
        QStringList closed;
        window.setReleaseWindows(
            [&](const QString& file) {
                return file == versionsFile(QStringLiteral("open.sqlite")) && closed.isEmpty();
            },
            [&](const QString& file) { closed.append(file); });
        QVERIFY(listShown());
        ListBox& list = listOf(window);
        mSystem->menuChoice = QStringLiteral("Delete");

        mSystem->confirmAnswer = false;
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 0, 0));
        QCOMPARE(mSystem->questions,
                 QStringList{QStringLiteral("Tesselware Documentation Viewer: \"open.sqlite\" is "
                                            "open. Delete it and close its window? [Delete]")});
        QVERIFY(closed.isEmpty());
        QVERIFY(QFileInfo::exists(versionsFile(QStringLiteral("open.sqlite"))));

        mSystem->confirmAnswer = true;
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, cellCentre(list, 0, 0));
        QCOMPARE(closed, QStringList{versionsFile(QStringLiteral("open.sqlite"))});
        QVERIFY(!QFileInfo::exists(versionsFile(QStringLiteral("open.sqlite"))));
        QCOMPARE(list.rowCount(), 0);
    }

    // The catalogue by keyboard: Shift+F10 opens the row's menu, Shift+End and Shift+Home
    // extend the selection, Tab reaches Continue, which shows it has the keyboard and opens
    // the selection with Space. A long name has the room the other columns leave.
    void theCatalogueWorksByKeyboard() {
        const QString longName = QStringLiteral("Tesselware Components Reference Guide.sqlite");
        for (const QString& name :
             {QStringLiteral("a.sqlite"), QStringLiteral("b.sqlite"), longName})
            ZipFixtures::writeFile(versionsFile(name), mRelease);
        windowDatabases& window = showWindow();
        QVERIFY(listShown());
        ListBox& list = listOf(window);
        QCOMPARE(list.rowCount(), 3);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QFont font = list.font();
        font.setBold(true);
        font.setItalic(true);
        const int longRow = rowNamed(list, longName);
        QVERIFY(list.columnWidth(0) >=
                list.textX(longRow, 0) + QFontMetrics(font).horizontalAdvance(longName));

        list.setFocus();
        list.setSelectedRow(0);
        QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(mSystem->menus.size(), 1);
        QTest::keyClick(&list, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(list.selectedRows(), (QList<int>{0, 1, 2}));
        QTest::keyClick(&list, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(list.selectedRows(), QList<int>{0});
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.selectedRows(), QList<int>{2});
        const QString last = versionsFile(list.cellText(2, 0));

        TesselBadge& button = continueOf(window);
        const QImage unfocused = button.grab().toImage();
        QTest::keyClick(&list, Qt::Key_Tab);
        QVERIFY(button.hasFocus());
        QVERIFY(button.grab().toImage() != unfocused);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(mOpened, QStringList{last});
    }

    void returnAndDoubleClickOpenTheSelection() {
        ZipFixtures::writeFile(versionsFile(QStringLiteral("a.sqlite")), mRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("b.sqlite")), mRelease);
        windowDatabases& window = showWindow();
        QVERIFY(listShown());
        ListBox& list = listOf(window);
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
