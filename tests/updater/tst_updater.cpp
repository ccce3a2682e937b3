// The update window and the version checker that shows it: what the user sees and does. The
// flows behind them (the feed, the download) are tested on their own in tst_updaterflows.
#include "InstallerDownload.h"
#include "LoopbackServer.h"
#include "PaintWatch.h"
#include "ProcessMemory.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "UpdateOffer.h"
#include "UpdaterFixtures.h"
#include "UpdaterWindow.h"
#include "VersionChecker.h"
#include "WidgetTesting.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

using namespace UpdaterFixtures;
using WidgetTesting::control;

namespace {

const QString downloadError = QStringLiteral("Error locating download file.");
const QString quitNotice = QStringLiteral("Tesselware Documentation Viewer will quit and open the "
                                          "update package when the download is complete.");
const QString upToDateMessage = appName + QStringLiteral(": You have the most recent version of "
                                                         "Tesselware Documentation Viewer.");

QString labelText(const QWidget& window, const char* name) {
    return control<QLabel>(window, name)->text();
}

// A key as the keyboard delivers it: to the focused control first, from there up to the window.
void press(QWidget& window, Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && focused->window() == &window ? focused : &window, key);
}

// An update window over a real loopback server, saving into a folder of its own that does not
// exist yet: the download makes it when it starts.
struct Offer {
    TestSystem system;
    LoopbackServer server;
    QTemporaryDir downloads;
    std::unique_ptr<InstallerDownload> download;
    std::unique_ptr<UpdaterWindow> window;
    // Whether the desktop opens the installer it is given.
    bool desktopOpens = true;

    // A shown update window; one that does not become active fails the test.
    UpdaterWindow& open(const QString& address, const QImage& logo = {}) {
        const UpdateOffer offer{
            QStringLiteral("1.2.3 (BUILD 16)"), QStringLiteral("Faster search."), address, {}};
        download =
            std::make_unique<InstallerDownload>(offer, folder(), true, [this](const QString& file) {
                return system.openUrl(QUrl::fromLocalFile(file)) && desktopOpens;
            });
        window = std::make_unique<UpdaterWindow>(appName, logo, running, offer, *download, system);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            QTest::qFail("the update window did not become active", __FILE__, __LINE__);
        return *window;
    }
    UpdaterWindow& open() { return open(server.url(installerPath).toString()); }

    QString folder() const { return downloads.filePath(QStringLiteral("Tesslware Downloads")); }
    QStringList files() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// Runs the event loop until `widget` paints next; false when it does not.
bool nextPaint(QWidget& widget) {
    class PaintFilter : public QObject {
    public:
        explicit PaintFilter(EventWait& painted) : mPainted(painted) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                mPainted.done();
            return false;
        }

    private:
        EventWait& mPainted;
    };
    EventWait painted;
    PaintFilter filter(painted);
    widget.installEventFilter(&filter);
    const bool done = painted.wait();
    widget.removeEventFilter(&filter);
    return done;
}

} // namespace

class UpdaterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowShowsTheOffer() {
        Offer offer;
        QImage logo(200, 40, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        UpdaterWindow& window = offer.open(offer.server.url(installerPath).toString(), logo);

        QCOMPARE(window.windowTitle(), appName);
        QCOMPARE(window.size(), QSize(600, 448));
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY((window.geometry().center() - offer.system.displays.first().center())
                    .manhattanLength() <= 2);
        QCOMPARE(labelText(window, "UpdateLabel"), QStringLiteral("There is an update available"));
        QCOMPARE(labelText(window, "labelCurrentVersion"),
                 QStringLiteral("Your Version: 1.0.1 (BUILD 15)"));
        QCOMPARE(labelText(window, "labelNewVersion"),
                 QStringLiteral("New Version: 1.2.3 (BUILD 16)"));
        QCOMPARE(control<QTextEdit>(window, "ChangesArea")->toPlainText(),
                 QStringLiteral("Faster search."));
        QCOMPARE(labelText(window, "DownloadLabel"), quitNotice);
        QCOMPARE(control<QStackedWidget>(window, "PagePanel1")->currentIndex(), 0);
        for (const char* badge : {"buttonDownload", "buttonCancel"})
            QCOMPARE(control<QWidget>(window, badge)->cursor().shape(), Qt::PointingHandCursor);

        const QImage shot = window.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(100, 300), QColor(0x25, 0x96, 0xBE)));
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(420, 300), QColor(0xFF, 0xFF, 0xFE)));
        // The logo, scaled to the panel less its margins, covers the panel's middle but not
        // its edges.
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(117, 51), QColor(Qt::red)));
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(10, 51), QColor(0x25, 0x96, 0xBE)));
    }

    // From the feed to the installer: the check offers the newer build, Return downloads it
    // into the download folder, the desktop opens it and the program is asked to quit. The
    // feed offers two newer builds; once the first is taken nothing more is offered.
    void theCheckOffersANewerBuildAndTakingItEndsTheProgram() {
        TestSystem system;
        LoopbackServer server;
        QTemporaryDir downloads;
        const QByteArray installer = installerBytes();
        server.serve(installerPath, installer);
        server.serve(feedPath,
                     feed({versionElements("16") + linuxDownload(server),
                           versionElements("17") + linuxDownload(server)}),
                     200, "application/xml");
        QStringList shown;
        int pageWhileDownloading = -1;
        bool closedByTheDownload = false;
        system.modalWindowHandler = [&](QDialog& window) {
            shown << labelText(window, "labelCurrentVersion")
                  << labelText(window, "labelNewVersion")
                  << control<QTextEdit>(window, "ChangesArea")->toPlainText();
            QSignalSpy closed(&window, &QDialog::finished);
            press(window, Qt::Key_Return);
            pageWhileDownloading = control<QStackedWidget>(window, "PagePanel1")->currentIndex();
            closedByTheDownload = closed.wait() && !window.isVisible();
        };

        VersionChecker checker(appName, server.url(serverFolder).toString(), QImage(), running,
                               system);
        checker.setDownloadLocation(downloads.path());
        checker.setUseActualFilename(true);
        checker.CheckForNewVersion(true);

        QCOMPARE(system.modalWindows, QStringList{appName});
        QCOMPARE(shown, (QStringList{QStringLiteral("Your Version: 1.0.1 (BUILD 15)"),
                                     QStringLiteral("New Version: 1.2.3 (BUILD 16)"),
                                     QStringLiteral("Faster search.")}));
        QCOMPARE(pageWhileDownloading, 1);
        QVERIFY(closedByTheDownload);
        const QString saved = downloads.filePath(QStringLiteral("Lorebook-1.2.3.deb"));
        QCOMPARE(system.openedUrls, QList<QUrl>{QUrl::fromLocalFile(saved)});
        QCOMPARE(readFile(saved), installer);
        QCOMPARE(system.quitRequests, 1);
        QCOMPARE(server.requests(installerPath), 1);
        QVERIFY(system.messages.isEmpty());
    }

    // Only a check that is not quiet says that the program is up to date.
    void theCheckThatIsNotQuietSaysSo_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("quiet") << true;
        QTest::newRow("not quiet") << false;
    }
    void theCheckThatIsNotQuietSaysSo() {
        QFETCH(bool, silent);
        TestSystem system;
        LoopbackServer server;
        server.serve(feedPath, feed({versionElements("15") + linuxDownload(server)}));
        VersionChecker checker(appName, server.url(serverFolder).toString(), QImage(), running,
                               system);
        checker.CheckForNewVersion(silent);
        QVERIFY(system.modalWindows.isEmpty());
        QCOMPARE(system.messages, silent ? QStringList{} : QStringList{upToDateMessage});
    }

    // A failed download shows why on the progress page, in room enough for the longest
    // reasons, with the controls back: Download tries again, Escape closes.
    void aFailedDownloadSaysWhyAndDownloadTriesAgain_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("retryArrives");
        QTest::newRow("not found") << "404"
                                   << "status 404" << true;
        QTest::newRow("untrusted certificate") << "tls"
                                               << "certificate" << false;
        QTest::newRow("the desktop cannot open it") << "desktop"
                                                    << "could not open" << true;
    }
    void aFailedDownloadSaysWhyAndDownloadTriesAgain() {
        QFETCH(QString, answer);
        QFETCH(QString, reason);
        QFETCH(bool, retryArrives);
        Offer offer;
        LoopbackServer untrusted(LoopbackServer::Security::UntrustedTls);
        QString address = offer.server.url(installerPath).toString();
        if (answer == QLatin1String("404")) {
            offer.server.serve(installerPath, "gone", 404, "text/plain");
        } else if (answer == QLatin1String("tls")) {
            untrusted.serve(installerPath, installerBytes());
            address = untrusted.url(installerPath).toString();
        } else {
            offer.server.serve(installerPath, installerBytes());
            offer.desktopOpens = false;
        }
        UpdaterWindow& window = offer.open(address);
        QSignalSpy failed(offer.download.get(), &InstallerDownload::failed);
        auto* label = control<QLabel>(window, "DownloadLabel");
        auto* bar = control<QProgressBar>(window, "DownloadProgress");
        press(window, Qt::Key_Return);
        QCOMPARE(control<QStackedWidget>(window, "PagePanel1")->currentIndex(), 1);
        QCOMPARE(label->text(), quitNotice);
        QVERIFY(bar->isVisible());
        QVERIFY(failed.wait());

        QVERIFY2(label->text().startsWith(downloadError + QStringLiteral("\n\n")),
                 qPrintable(label->text()));
        QVERIFY2(label->text().contains(reason, Qt::CaseInsensitive), qPrintable(label->text()));
        QVERIFY(window.isVisible());
        QCOMPARE(control<QStackedWidget>(window, "PagePanel1")->currentIndex(), 1);
        // The empty bar makes way for the reason, which shows whole.
        QVERIFY(!bar->isVisible());
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        QVERIFY(offer.system.messages.isEmpty());
        QCOMPARE(offer.system.quitRequests, 0);

        // Download again starts anew, on the notice and an empty bar.
        offer.desktopOpens = true;
        offer.system.openedUrls.clear();
        offer.server.serve(installerPath, installerBytes());
        QSignalSpy closed(&window, &QDialog::finished);
        press(window, Qt::Key_Return);
        QCOMPARE(label->text(), quitNotice);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);
        if (retryArrives) {
            QVERIFY(closed.wait());
            QCOMPARE(offer.system.quitRequests, 1);
            QCOMPARE(offer.system.openedUrls.size(), 1);
            QVERIFY(!window.isVisible());
            return;
        }
        QVERIFY(failed.wait());
        QVERIFY(label->text().startsWith(downloadError + QStringLiteral("\n\n")));
        press(window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QVERIFY(offer.system.openedUrls.isEmpty());
        QCOMPARE(offer.system.quitRequests, 0);
    }

    void escapeStopsTheDownload() {
        Offer offer;
        offer.server.serveSlowly(installerPath, installerBytes(), 1024, 20);
        UpdaterWindow& window = offer.open();
        QSignalSpy progress(offer.download.get(), &InstallerDownload::progress);
        press(window, Qt::Key_Return);
        QVERIFY(progress.wait());
        QVERIFY(control<QProgressBar>(window, "DownloadProgress")->value() > 0);

        press(window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QVERIFY(!offer.download->isRunning());
        QCOMPARE(offer.files(), QStringList{});
        QVERIFY(offer.system.openedUrls.isEmpty());
        QCOMPARE(offer.system.quitRequests, 0);
    }

    void aBodyWithoutALengthLeavesTheBarEmptyUntilItIsComplete() {
        Offer offer;
        // Longer than the network layer's pause between two progress reports, a tenth of a
        // second, so that some come before the end.
        offer.server.serveSlowly(installerPath, installerBytes(), 16 * 1024, 40,
                                 LoopbackServer::Length::Unsent);
        UpdaterWindow& window = offer.open();
        auto* bar = control<QProgressBar>(window, "DownloadProgress");
        int reportsWithoutTotal = 0;
        int fullest = 0;
        // Connected after the window's own handler, so it sees the bar as that left it. The
        // last report, at completion, knows the total.
        connect(offer.download.get(), &InstallerDownload::progress, this,
                [&](qint64, qint64 total) {
                    if (total > 0)
                        return;
                    ++reportsWithoutTotal;
                    fullest = std::max(fullest, bar->value());
                });
        QSignalSpy closed(&window, &QDialog::finished);
        press(window, Qt::Key_Return);
        QVERIFY(closed.wait());
        QCOMPARE(offer.system.quitRequests, 1);
        QVERIFY(reportsWithoutTotal > 0);
        QCOMPARE(fullest, 0);
    }

    // A download that cannot start ends the offer with a message, before any traffic.
    void anAddressTheProgramMayNotUseEndsTheOffer() {
        Offer offer;
        const UpdateServerOverride server(offer.server.url({}));
        UpdaterWindow& window = offer.open(QStringLiteral("http://updates.example.test/a.deb"));
        press(window, Qt::Key_Return);
        QCOMPARE(offer.system.messages,
                 QStringList{appName + QStringLiteral(": Unable to retrieve new version.")});
        QVERIFY(!window.isVisible());
        QCOMPARE(offer.files(), QStringList{});
    }

    // A server that answers the feed with endless markup: the answer is cut off at its cap,
    // memory stays bounded, the windows keep painting, and nothing is offered.
    void aHostileFeedIsRefusedWithinBounds_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("32 MiB of unclosed XML, no length") << "endless";
        QTest::newRow("32 MiB of unclosed XML, length announced") << "announced";
        QTest::newRow("unclosed XML just under the cap") << "under";
    }
    void aHostileFeedIsRefusedWithinBounds() {
        QFETCH(QString, answer);
        TestSystem system;
        LoopbackServer server;
        const qint64 hostile = 32 * 1024 * 1024;
        const QByteArray piece = QByteArray("<a x='1'>").repeated(7282);
        if (answer == QLatin1String("endless"))
            server.serveStream(feedPath, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", piece,
                               hostile);
        else if (answer == QLatin1String("announced"))
            server.serveStream(feedPath,
                               "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(hostile) +
                                   "\r\n\r\n",
                               piece, hostile);
        else
            server.serve(feedPath, "<Applications>" + piece.repeated(15), 200, "application/xml");
        PaintWatch watch;
        watch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&watch));
        QVERIFY(nextPaint(watch));
        VersionChecker checker(appName, server.url(serverFolder).toString(), QImage(), running,
                               system);

        const qint64 before = ProcessMemory::resetPeak();
        watch.restart();
        checker.CheckForNewVersion(false);
        const qint64 grewKiB = ProcessMemory::peakKiB() - before;
        QVERIFY(stayedCalm(watch, grewKiB));
        QVERIFY(server.streamedBytes() < hostile / 4);
        QVERIFY(system.modalWindows.isEmpty());
        QCOMPARE(system.messages, QStringList{upToDateMessage});
    }
};

LOREBOOK_TEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
