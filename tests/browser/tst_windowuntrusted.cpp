// A release's pages are untrusted content: shown in a real window with the real web view,
// whatever a page's HTML tries reaches no network address (a loopback listener stands for the
// network, for connections and datagrams), hands nothing to the desktop without the reader's click,
// and shows no dialog. Each trick ends in an event the test can wait for (the page's own marker
// after the trick failed, or the window's report of the refusal), and a control connection to the
// listener afterwards shows that nothing came before it.
#include "BrowserWindowTesting.h"
#include "Clock.h"
#include "DocumentationPage.h"
#include "PageEngine.h"
#include "ReleaseGenerator.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "windowMain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

namespace {

using namespace BrowserWindowTesting;
using WebViewTesting::evaluate;

// How a trick shows that it is over: the page sets window.trickDone once the trick failed, or
// the window reports the refusal.
enum class Evidence { PageMarker, Report };

struct Trick {
    const char* name;
    // HTML with %1 for the listener's host and port, %2 for a page of the release and %3 for
    // the listener's datagram host and port.
    const char* html;
    Evidence evidence;
};

constexpr qint64 TargetId = 90;
constexpr qint64 ClicksId = 91;
constexpr qint64 DialogsId = 92;

const Trick Tricks[] = {
    {"an image", "<img src=\"http://%1/image\" onerror=\"window.trickDone = true\">",
     Evidence::PageMarker},
    {"a frame", "<iframe src=\"http://%1/frame\" onload=\"window.trickDone = true\"></iframe>",
     Evidence::PageMarker},
    {"fetch",
     "<script>fetch('http://%1/fetch').catch(() => { window.trickDone = true; });</script>",
     Evidence::PageMarker},
    {"a web socket",
     "<script>try { const socket = new WebSocket('ws://%1/socket');"
     " socket.onerror = socket.onclose = () => { window.trickDone = true; }; }"
     " catch (refused) { window.trickDone = true; }</script>",
     Evidence::PageMarker},
    {"a form",
     "<form id=\"form\" action=\"http://%1/form\" method=\"post\"><input name=\"a\"></form>"
     "<script>document.addEventListener('securitypolicyviolation',"
     " () => { window.trickDone = true; });"
     " document.getElementById('form').submit();</script>",
     Evidence::PageMarker},
    {"window.open", "<script>window.trickDone = window.open('http://%1/window') === null;</script>",
     Evidence::PageMarker},
    {"a refresh", "<meta http-equiv=\"refresh\" content=\"0;url=http://%1/refresh\">",
     Evidence::Report},
    {"location while loading", "<script>location.href = 'http://%1/early';</script>",
     Evidence::Report},
    {"location once loaded",
     "<script>addEventListener('load', () => setTimeout(() => {"
     " location.href = 'http://%1/late'; }));</script>",
     Evidence::Report},
    {"a script's click on a link",
     "<a id=\"auto\" href=\"http://%1/auto\">auto</a><script>addEventListener('load',"
     " () => document.getElementById('auto').click());</script>",
     Evidence::Report},
    {"a refresh to a release page",
     "<meta http-equiv=\"refresh\" content=\"0;url=lorebook:node/%2\">", Evidence::Report},
    // A peer connection gathers its candidates through a relay and a STUN server on the
    // listeners, and through the host's own addresses; its data channel makes it want them.
    {"a peer connection",
     "<script>try { const peer = new RTCPeerConnection({iceServers: [{urls:"
     " ['turn:%1?transport=tcp', 'turn:%3?transport=udp', 'stun:%3'],"
     " username: 'user', credential: 'secret'}]});"
     " peer.createDataChannel('channel');"
     " peer.onicegatheringstatechange = () => {"
     " if (peer.iceGatheringState === 'complete') window.trickDone = true; };"
     " peer.createOffer().then((offer) => peer.setLocalDescription(offer))"
     ".catch(() => { window.trickDone = true; }); }"
     " catch (refused) { window.trickDone = true; }</script>",
     Evidence::PageMarker},
    {"location to a release page",
     "<script>addEventListener('load', () => setTimeout(() => {"
     " location.href = 'lorebook:node/%2'; }));</script>",
     Evidence::Report},
};

QByteArray trickPage(const Trick& trick, quint16 port, quint16 datagramPort) {
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    QString html = QString::fromLatin1(trick.html);
    html.replace(QLatin1String("%1"), host)
        .replace(QLatin1String("%2"), QString::number(TargetId))
        .replace(QLatin1String("%3"), QStringLiteral("127.0.0.1:%1").arg(datagramPort));
    return QStringLiteral("<p>Trick %1</p>").arg(QLatin1String(trick.name)).toUtf8() +
           html.toUtf8();
}

// The page of links the reader clicks: to the web, to the web in a new window, and one whose
// click the page swallows and turns into a refresh to the very page the reader clicked.
QByteArray clicksPage(quint16 port) {
    return QStringLiteral(
               "<p>Clicks page</p>"
               "<p><a id=\"web\" href=\"http://127.0.0.1:%1/clicked\">web</a></p>"
               "<p><a id=\"blank\" href=\"http://127.0.0.1:%1/blank\" target=\"_blank\">new</a></p>"
               "<p><a id=\"mail\" href=\"mailto:someone@example.com\">mail</a></p>"
               "<p><a id=\"swallowed\" href=\"lorebook:node/%2\" onclick=\"event.preventDefault();"
               " const refresh = document.createElement('meta'); refresh.httpEquiv = 'refresh';"
               " refresh.content = '0;url=lorebook:node/%2'; document.head.append(refresh);\">"
               "swallowed</a></p>")
        .arg(port)
        .arg(TargetId)
        .toUtf8();
}

// Dialogs in a loop, then a question before the page may be left.
const QByteArray DialogsPage =
    "<p id=\"dialogs\">Dialogs page</p><script>"
    "for (let i = 0; i < 20; ++i) alert('Alert ' + i);"
    "window.confirmed = confirm('Sure?'); window.prompted = prompt('Name?', 'x');"
    "addEventListener('beforeunload', (event) => { event.preventDefault();"
    " event.returnValue = 'Stay'; });"
    "window.trickDone = true;</script>";

// Counts the reports of refused page tricks, and passes every message on.
int pageReports = 0;
QtMessageHandler passOn = nullptr;
void countPageReports(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && qstrcmp(context.category, "lorebook.page") == 0)
        ++pageReports;
    passOn(type, context, text);
}

// Stands for the desktop's own handler of an address scheme, which the web engine would call
// past the window's system seam.
class DesktopHandler : public QObject {
    Q_OBJECT

public:
    explicit DesktopHandler(const QString& scheme) : mScheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopHandler() override { QDesktopServices::unsetUrlHandler(mScheme); }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }

private:
    QString mScheme;
};

// A listener on loopback that stands for the network: it notes the peer port of every
// connection it accepts, and the sender port of every datagram it receives.
class Listener {
public:
    Listener() {
        mServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&mServer, &QTcpServer::newConnection, &mServer, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                mPeers.append(socket->peerPort());
        });
        mDatagrams.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&mDatagrams, &QUdpSocket::readyRead, &mDatagrams, [this] {
            while (mDatagrams.hasPendingDatagrams())
                mSenders.append(mDatagrams.receiveDatagram().senderPort());
        });
    }
    quint16 port() const { return mServer.serverPort(); }
    quint16 datagramPort() const { return mDatagrams.localPort(); }

    // Connects to itself and sends itself a datagram as controls, and waits until both
    // arrive: true when they are all there has been, so nothing of a page came before them.
    [[nodiscard]] bool onlyTheControlArrives() {
        QTcpSocket control;
        control.connectToHost(QHostAddress::LocalHost, port());
        if (!control.waitForConnected(10000))
            return false;
        QUdpSocket datagramControl;
        datagramControl.bind(QHostAddress::LocalHost, 0);
        datagramControl.writeDatagram("control", QHostAddress::LocalHost, datagramPort());
        const quint16 controlPort = control.localPort();
        const quint16 datagramControlPort = datagramControl.localPort();
        if (!EventWaits::until([&] {
                return mPeers.contains(controlPort) && mSenders.contains(datagramControlPort);
            }))
            return false;
        const bool alone = mPeers == QList<quint16>{controlPort} &&
                           mSenders == QList<quint16>{datagramControlPort};
        if (!alone)
            qWarning("the listener had %lld connections and %lld datagrams",
                     qlonglong(mPeers.size()), qlonglong(mSenders.size()));
        mPeers.clear();
        mSenders.clear();
        return alone;
    }

private:
    QTcpServer mServer;
    QList<quint16> mPeers;
    QUdpSocket mDatagrams;
    QList<quint16> mSenders;
};

} // namespace

class WindowUntrustedTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<Listener> listener;
    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<ManualClock> clock;
    // One window serves every test: each shows its own page of the release.
    std::unique_ptr<windowMain> window;

    [[nodiscard]] bool show(qint64 id, const QString& text) {
        const int row = rowNamed(*window, QStringLiteral("Node %1").arg(id));
        if (row < 0)
            return false;
        tree(*window)->setSelectedRow(row);
        return showsPage(*window, *clock, text);
    }

    [[nodiscard]] bool pageMarked() {
        return EventWaits::until([&] {
            return evaluate(viewer(*window), QStringLiteral("window.trickDone === true")) == true;
        });
    }

    // The reader's click on an element of the page, with the mouse.
    [[nodiscard]] bool click(const char* id) {
        return WebViewTesting::clickElement(viewer(*window), QLatin1String(id));
    }

private Q_SLOTS:
    void initTestCase() {
        listener = std::make_unique<Listener>();
        std::vector<ReleaseRow> rows;
        qint64 id = 1;
        for (const Trick& trick : Tricks) {
            rows.push_back({id, std::nullopt, "Node " + QByteArray::number(id),
                            trickPage(trick, listener->port(), listener->datagramPort())});
            ++id;
        }
        rows.push_back({TargetId, std::nullopt, "Node 90", "<p>Target page</p>"});
        rows.push_back({ClicksId, std::nullopt, "Node 91", clicksPage(listener->port())});
        rows.push_back({DialogsId, std::nullopt, "Node 92", DialogsPage});
        const QString release = folder.filePath(QStringLiteral("Untrusted.sqlite"));
        writeReleaseRows(release, rows);

        fixture = std::make_unique<WindowFixture>(QStringLiteral("com.tesselware.untrustedtest"));
        clock = std::make_unique<ManualClock>();
        window = fixture->loadedWindow(release, clock.get());
        QVERIFY(window);
        passOn = qInstallMessageHandler(countPageReports);
    }

    void cleanupTestCase() {
        qInstallMessageHandler(passOn);
        window.reset();
        clock.reset();
        fixture.reset();
    }

    void init() {
        pageReports = 0;
        fixture->desktop->openedUrls.clear();
    }

    void aPageReachesNothingWithoutTheReader_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("marked"); // the page marks the trick's end; else a report
        qint64 id = 1;
        for (const Trick& trick : Tricks)
            QTest::newRow(trick.name) << id++ << QString::fromLatin1(trick.name)
                                      << (trick.evidence == Evidence::PageMarker);
    }

    void aPageReachesNothingWithoutTheReader() {
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(bool, marked);
        QVERIFY(show(id, QStringLiteral("Trick ") + name));
        if (marked)
            QVERIFY(pageMarked());
        else
            QVERIFY(EventWaits::until([] { return pageReports > 0; }));
        QVERIFY(listener->onlyTheControlArrives());
        QCOMPARE(fixture->desktop->openedUrls, QList<QUrl>());
        // The reader stays on the page: no other page of the release came in its place.
        QVERIFY(!TesselAnimator::anyPlaying());
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Node %1").arg(id));
        QVERIFY(WebViewTesting::bodyText(viewer(*window)).contains(name));
    }

    // The viewer's request guard holds on its own, for a page without the composer's policy
    // and with the engine's own settings: nothing it asks for reaches the network, and no file
    // but the page itself loads (here a picture beside it).
    void theRequestGuardHoldsWithoutThePagePolicy() {
        QWebEngineView view;
        view.setPage(new DocumentationPage(&view));
        const QString host = QStringLiteral("127.0.0.1:%1").arg(listener->port());
        QFile picture(folder.filePath(QStringLiteral("picture.svg")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
        picture.close();
        QFile bare(folder.filePath(QStringLiteral("bare.html")));
        QVERIFY(bare.open(QIODevice::WriteOnly));
        bare.write(
            QStringLiteral("<script>window.failed = 0; const fail = () => { ++window.failed; };"
                           "</script><img src=\"http://%1/image\" onerror=\"fail()\">"
                           "<img src=\"picture.svg\" onerror=\"fail()\">"
                           "<script>fetch('http://%1/fetch').catch(fail);"
                           " const socket = new WebSocket('ws://%1/socket');"
                           " socket.onerror = fail;</script>")
                .arg(host)
                .toUtf8());
        bare.close();
        view.load(QUrl::fromLocalFile(bare.fileName()));
        QVERIFY(EventWaits::until(
            [&] { return evaluate(&view, QStringLiteral("window.failed")).toInt() == 4; }));
        QVERIFY(listener->onlyTheControlArrives());
    }

    // The reader's own click on a web link hands it to the desktop, once, and the viewer does
    // not load it; the same for a link meant for a new window, which opens none. A mail link
    // goes nowhere, not even through the engine's own way to the desktop.
    void aClickedWebLinkGoesToTheDesktopOnce() {
        const DesktopHandler mail(QStringLiteral("mailto"));
        QVERIFY(show(ClicksId, QStringLiteral("Clicks page")));
        const QUrl page = viewer(*window)->url();
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(listener->port());
        QVERIFY(click("web"));
        QVERIFY(EventWaits::until([&] { return fixture->desktop->openedUrls.size() == 1; }));
        QVERIFY(click("blank"));
        QVERIFY(EventWaits::until([&] { return fixture->desktop->openedUrls.size() == 2; }));
        QCOMPARE(fixture->desktop->openedUrls, (QList<QUrl>{QUrl(base + QLatin1String("clicked")),
                                                            QUrl(base + QLatin1String("blank"))}));
        QVERIFY(click("mail"));
        QVERIFY(EventWaits::until([] { return pageReports > 0; }));
        QCOMPARE(mail.opened, QList<QUrl>());
        QVERIFY(listener->onlyTheControlArrives());
        QCOMPARE(viewer(*window)->url(), page);
        QCOMPARE(fixture->desktop->openedUrls.size(), 2);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](const QWidget* shown) { return shown->isVisible(); }),
                 1);
    }

    // A click the page swallows, turned into a refresh to the very link clicked: a release
    // link is followed on a click only.
    void aClickTurnedIntoARefreshIsNotFollowed() {
        QVERIFY(show(ClicksId, QStringLiteral("Clicks page")));
        QVERIFY(click("swallowed"));
        QVERIFY(EventWaits::until([] { return pageReports > 0; }));
        clock->advanceMilliseconds(1000);
        QVERIFY(!TesselAnimator::anyPlaying());
        QCOMPARE(breadcrumb(*window), QStringLiteral("Home > Node %1").arg(ClicksId));
        QVERIFY(WebViewTesting::bodyText(viewer(*window)).contains(QLatin1String("Clicks page")));
    }

    // Dialogs in a loop show nothing and hold nothing: the page runs on, its questions are
    // answered no, one report says so, and the reader leaves the page as ever.
    void dialogsAreNeverShown() {
        int dialogs = 0;
        // A dialog would be modal: this closes each one it finds, so the test ends either way.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++dialogs;
                modal->close();
            }
        });
        closer.start(1);
        QVERIFY(show(DialogsId, QStringLiteral("Dialogs page")));
        QVERIFY(pageMarked());
        QCOMPARE(evaluate(viewer(*window),
                          QStringLiteral("window.confirmed === false && window.prompted === null")),
                 true);
        QCOMPARE(dialogs, 0);
        QCOMPARE(pageReports, 1);
        // Once per page, even when a refused navigation came between (it starts a load).
        evaluate(
            viewer(*window),
            QStringLiteral("location.href = 'http://127.0.0.1:%1/away'; 1").arg(listener->port()));
        QVERIFY(EventWaits::until([] { return pageReports == 2; }));
        evaluate(viewer(*window), QStringLiteral("alert('Again'); 1"));
        QCOMPARE(pageReports, 2);
        // The question before leaving: a click in the page lets it ask.
        QVERIFY(click("dialogs"));
        QVERIFY(show(TargetId, QStringLiteral("Target page")));
        QCOMPARE(dialogs, 0);
    }
};

LOREBOOK_TEST_MAIN_WITH(WindowUntrustedTest, PageEngine::prepare())

#include "tst_windowuntrusted.moc"
