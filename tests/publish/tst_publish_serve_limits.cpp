#include "CoreTestMain.h"
#include "EventWaits.h"
#include "ProcessMemory.h"
#include "PublishFixtures.h"
#include "StaticSiteServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using PublishFixtures::writeFile;

namespace {

// A client that speaks raw bytes over a blocking socket, as a hostile peer does. Every wait is
// bounded, and writing to a closed connection fails instead of raising SIGPIPE.
class RawClient {
public:
    // `from` is the client's own address: every 127.x.y.z reaches the loopback interface, so
    // clients on one machine can still come from addresses of their own.
    explicit RawClient(quint16 port, int receiveBuffer = 0, quint32 from = INADDR_LOOPBACK)
        : mSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (receiveBuffer > 0)
            ::setsockopt(mSocket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const timeval sendWait{2, 0};
        ::setsockopt(mSocket, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(from);
        const bool bound =
            ::bind(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = bound && ::connect(mSocket, reinterpret_cast<const sockaddr*>(&address),
                                        sizeof address) == 0;
    }
    ~RawClient() { ::close(mSocket); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return mConnected; }

    // Whether the server has closed the connection, seen without reading anything from it.
    bool hungUp() const {
        pollfd ended{mSocket, POLLRDHUP, 0};
        return !mConnected || (::poll(&ended, 1, 0) > 0 && ended.revents != 0);
    }
    // Whether the server has begun to answer or has closed the connection, seen likewise.
    bool heard() const {
        pollfd told{mSocket, POLLIN | POLLRDHUP, 0};
        return !mConnected || (::poll(&told, 1, 0) > 0 && told.revents != 0);
    }

    // False once the server takes no more: it closed, or left no room for two seconds.
    bool send(const QByteArray& bytes) {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written = ::send(mSocket, bytes.constData() + sent,
                                           size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += written;
        }
        return true;
    }

    // Whether the server closes the connection within `wait`, while this client does
    // `meanwhile` whenever `interval` passes without a word from it; what arrives is kept.
    bool closedWithin(std::chrono::milliseconds wait, const std::function<void()>& meanwhile = {},
                      std::chrono::milliseconds interval = 50ms) {
        return receive(wait, false, meanwhile, interval) == Ending::Closed;
    }

    // Whether a whole answer (its body as long as announced) arrives within `wait`.
    bool answeredWithin(std::chrono::milliseconds wait) {
        return receive(wait, true, {}, 50ms) != Ending::TimedOut && answerComplete();
    }

    // The status of the answer received so far, 0 when none has begun.
    int status() const {
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^HTTP/1\\.[01] (\\d{3}) "))
                .match(QString::fromLatin1(received.left(32)));
        return line.hasMatch() ? line.captured(1).toInt() : 0;
    }

    QByteArray received;

private:
    enum class Ending { Closed, Answered, TimedOut };

    Ending receive(std::chrono::milliseconds wait, bool untilAnswered,
                   const std::function<void()>& meanwhile, std::chrono::milliseconds interval) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < wait.count()) {
            pollfd readable{mSocket, POLLIN, 0};
            if (::poll(&readable, 1, int(interval.count())) == 0) {
                if (meanwhile)
                    meanwhile();
                continue;
            }
            char buffer[64 * 1024];
            const ssize_t read = ::recv(mSocket, buffer, sizeof buffer, 0);
            if (read <= 0)
                return Ending::Closed;
            received.append(buffer, read);
            if (untilAnswered && answerComplete())
                return Ending::Answered;
        }
        return Ending::TimedOut;
    }

    bool answerComplete() const {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("\r\nContent-Length: *(\\d+)\r\n"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(received.left(headEnd + 2)));
        return headEnd >= 0 && length.hasMatch() &&
               received.size() - headEnd - 4 >= length.captured(1).toLongLong();
    }

    int mSocket;
    bool mConnected = false;
};

QByteArray getRequest(const QByteArray& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

constexpr quint32 loopback(quint8 second, quint8 third, quint8 fourth) {
    return quint32(127) << 24 | quint32(second) << 16 | quint32(third) << 8 | fourth;
}

// An ordinary request answered in full while the server is under attack.
bool answersNormally(quint16 port, std::chrono::milliseconds wait = 5s,
                     quint32 from = INADDR_LOOPBACK) {
    RawClient client(port, 0, from);
    if (!client.connected() || !client.send(getRequest("/docs/index.html")))
        return false;
    return client.answeredWithin(wait) && client.status() == 200 &&
           client.received.endsWith("<h1>site</h1>");
}

// Starts the built command on the site in a process of its own; its port, or 0.
quint16 startServeCommand(QProcess& server, const QString& site) {
    QByteArray output;
    if (!PublishFixtures::startPublishCommand(server, {QStringLiteral("serve"), site}, output))
        return 0;
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral(":(\\d+)/\n")).match(QString::fromUtf8(output));
    return address.hasMatch() ? quint16(address.captured(1).toUInt()) : 0;
}

// Sends `head` and then `filler` over and over, up to `limit` bytes, as long as the server
// takes them; returns the client with the answer it got.
std::unique_ptr<RawClient> sendEndlessly(quint16 port, const QByteArray& head, char filler,
                                         qint64 limit) {
    auto client = std::make_unique<RawClient>(port);
    const QByteArray piece(64 * 1024, filler);
    if (client->send(head))
        for (qint64 sent = 0; sent < limit && client->send(piece); sent += piece.size()) {
        }
    client->answeredWithin(5s);
    return client;
}

// Connections that wait for the server on 127.0.0.1:`port` to accept them, as the system counts
// them for a listening socket; -1 when no such socket is found.
int acceptQueueLength(quint16 port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        constexpr char listening[] = "0A";
        if (fields.size() > 4 && fields.at(1) == local && fields.at(3) == listening)
            return fields.at(4).split(':').value(1).toInt(nullptr, 16);
    }
    return -1;
}

enum class Hostile {
    EndlessRequestLine,
    EndlessHeaderLine,
    HugeContentLength,
    HalfSentRequests,
    ClientsThatNeverRead,
    HeadOverTheCap,
    ChunkedBody
};

} // namespace

Q_DECLARE_METATYPE(Hostile)

// The server holds against clients that try to exhaust it: its memory stays bounded and it
// goes on answering others.
class TestPublishServeLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(mDir.isValid());
        mSite = mDir.filePath(QStringLiteral("site"));
        writeFile(mSite, QStringLiteral("docs/index.html"), "<h1>site</h1>");
        // Large files without writing their bytes: their length is what counts.
        writeFile(mSite, QStringLiteral("big.zip"), {});
        QVERIFY(QFile::resize(mSite + QStringLiteral("/big.zip"), 20 << 20));
        writeFile(mSite, QStringLiteral("huge.zip"), {});
        QVERIFY(QFile::resize(mSite + QStringLiteral("/huge.zip"), qint64(64) << 20));
    }

    void theCommandHoldsAgainstEachHostileClient_data() {
        QTest::addColumn<Hostile>("hostile");
        QTest::addColumn<int>("refusal");
        // How long the memory is watched after the attack: a server that buffers what its
        // clients do not read starts doing so only once the system's buffers are full.
        QTest::addColumn<int>("watchMilliseconds");
        QTest::newRow("endless request line") << Hostile::EndlessRequestLine << 414 << 0;
        QTest::newRow("endless header line") << Hostile::EndlessHeaderLine << 431 << 0;
        QTest::newRow("huge Content-Length") << Hostile::HugeContentLength << 413 << 0;
        QTest::newRow("a whole head a quarter over the cap") << Hostile::HeadOverTheCap << 431 << 0;
        QTest::newRow("a body announced by Transfer-Encoding") << Hostile::ChunkedBody << 413 << 0;
        QTest::newRow("400 half-sent requests") << Hostile::HalfSentRequests << 0 << 0;
        QTest::newRow("50 clients that never read 20 MB")
            << Hostile::ClientsThatNeverRead << 0 << 4000;
    }
    void theCommandHoldsAgainstEachHostileClient() {
        QFETCH(Hostile, hostile);
        QFETCH(int, refusal);
        QFETCH(int, watchMilliseconds);
        // The built command in a process of its own, so its memory is its alone.
        QProcess server;
        const quint16 port = startServeCommand(server, mSite);
        QVERIFY(port != 0);
        QVERIFY(answersNormally(port));
        const qint64 pid = server.processId();
        const qint64 before = ProcessMemory::statusKiB("VmRSS:", pid);

        // Far beyond the 100 MB the server may grow by: a server without limits takes it all.
        constexpr qint64 endless = qint64(256) << 20;
        std::vector<std::unique_ptr<RawClient>> held;
        switch (hostile) {
        case Hostile::EndlessRequestLine:
            held.push_back(sendEndlessly(port, "GET /", 'a', endless));
            break;
        case Hostile::EndlessHeaderLine:
            held.push_back(sendEndlessly(
                port, "GET /docs/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: ", 'a',
                endless));
            break;
        case Hostile::HugeContentLength:
            held.push_back(sendEndlessly(port,
                                         "GET /docs/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                         "Content-Length: 1000000000000\r\n\r\n",
                                         'a', endless));
            break;
        case Hostile::HalfSentRequests:
            // From twenty addresses, so that the cap per address leaves them every slot.
            for (int i = 0; i < 400; ++i) {
                held.push_back(
                    std::make_unique<RawClient>(port, 0, loopback(0, 1, quint8(1 + i / 20))));
                QVERIFY(held.back()->send("GET /docs/index.html HTTP/1.1\r\nHost: 127."));
            }
            break;
        case Hostile::ClientsThatNeverRead:
            // Each asks for the file four times over on its connection, from two addresses,
            // so that the cap per address lets all of them in.
            for (int i = 0; i < 50; ++i) {
                held.push_back(
                    std::make_unique<RawClient>(port, 0, loopback(0, 2, quint8(1 + i / 25))));
                QVERIFY(held.back()->send(getRequest("/big.zip").repeated(4)));
            }
            break;
        case Hostile::HeadOverTheCap:
            // A head that ends, 40 KiB long: a server with ten times the cap would answer it.
            held.push_back(std::make_unique<RawClient>(port));
            QVERIFY(held.back()->send("GET /docs/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                      "X-Long: " +
                                      QByteArray(40 * 1024, 'a') + "\r\n\r\n"));
            held.back()->answeredWithin(5s);
            break;
        case Hostile::ChunkedBody:
            // A body without Content-Length; a server that only looks there would answer 200.
            held.push_back(std::make_unique<RawClient>(port));
            QVERIFY(held.back()->send("GET /docs/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                      "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"));
            held.back()->answeredWithin(5s);
            break;
        }
        constexpr qint64 bound = 100 * 1024;
        [[maybe_unused]] const bool overBound = QTest::qWaitFor(
            [&] { return ProcessMemory::statusKiB("VmHWM:", pid) - before >= bound; },
            watchMilliseconds);
        const qint64 peak = ProcessMemory::statusKiB("VmHWM:", pid);
        qInfo("memory: %lld kB at the start, %lld kB at the peak", before, peak);
        QVERIFY2(before > 0 && peak - before < bound,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(peak - before)));
        QVERIFY(answersNormally(port));
        if (refusal != 0)
            QCOMPARE(held.front()->status(), refusal);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }

    // Many connections from one address that ask for a large file and read nothing, topped up
    // as soon as the server closes any of them: a client at another address is still served,
    // every time.
    void slowReadersFromOneAddressStarveNobody() {
        QProcess server;
        const quint16 port = startServeCommand(server, mSite);
        QVERIFY(port != 0);
        constexpr quint32 attacker = loopback(0, 0, 2);
        constexpr quint32 visitor = loopback(0, 0, 3);
        std::vector<std::unique_ptr<RawClient>> readers(300);
        // Replaces every connection the server closed, then waits (a moment at most) until each
        // one is either being answered or closed again, so the answers hold their slots.
        const auto topUp = [&](std::chrono::milliseconds settle) {
            for (std::unique_ptr<RawClient>& reader : readers)
                if (!reader || reader->hungUp()) {
                    reader = std::make_unique<RawClient>(port, 4096, attacker);
                    reader->send(getRequest("/huge.zip"));
                }
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < settle.count() &&
                   !std::all_of(readers.cbegin(), readers.cend(),
                                [](const auto& reader) { return reader->heard(); }))
                QTest::qWait(20);
        };
        for (int round = 0; round < 4; ++round)
            topUp(1s);
        constexpr int visits = 32;
        int answered = 0;
        for (int visit = 0; visit < visits; ++visit) {
            topUp(100ms);
            answered += answersNormally(port, 2s, visitor) ? 1 : 0;
        }
        qInfo("%d of %d visits answered beside %zu slow readers", answered, visits, readers.size());
        QCOMPARE(answered, visits);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }

    void aRequestHeadHasADeadlineHoweverSlowlyItComes() {
        StaticSiteServer::Limits limits;
        limits.headTimeout = 300ms;
        StaticSiteServer server(mSite, limits);
        const std::optional<quint16> port = server.start(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        RawClient client(*port);
        QVERIFY(client.send("GET /docs/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
        // A byte every 50 ms keeps the connection from ever being idle.
        QVERIFY(client.closedWithin(5s, [&] { client.send("a"); }));
        QCOMPARE(client.received, QByteArray());
        QVERIFY(answersNormally(*port));
    }

    void aClientThatStopsReadingGivesItsConnectionUp() {
        StaticSiteServer::Limits limits;
        limits.idleTimeout = 1s;
        StaticSiteServer server(mSite, limits);
        const std::optional<quint16> port = server.start(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        RawClient client(*port, 4096);
        QVERIFY(client.send(getRequest("/huge.zip")));
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 1u, 5000);
        // Nothing is read until the server has let the connection go.
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 0u, 10000);
        QVERIFY(client.closedWithin(10s));
        QCOMPARE(client.status(), 200);
        QVERIFY(client.received.size() < (qint64(64) << 20));
    }

    void theConnectionCapHolds() {
        StaticSiteServer::Limits limits;
        limits.connections = 4;
        StaticSiteServer server(mSite, limits);
        const std::optional<quint16> port = server.start(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        int answers = 0;
        connect(&server, &StaticSiteServer::answered, this, [&answers] { ++answers; });
        // Four answers under way that their clients do not read fill the server.
        std::vector<std::unique_ptr<RawClient>> readers;
        for (int i = 1; i <= 4; ++i) {
            readers.push_back(std::make_unique<RawClient>(*port, 4096));
            QVERIFY(readers.back()->send(getRequest("/huge.zip")));
            QVERIFY(EventWaits::until([&] { return answers == i; }, 5000));
        }
        QCOMPARE(server.connectionCount(), 4u);
        // A fifth waits unaccepted in the system's queue and gets its answer once there is room.
        RawClient fifth(*port);
        QVERIFY(fifth.send(getRequest("/docs/index.html")));
        QTRY_COMPARE_WITH_TIMEOUT(acceptQueueLength(*port), 1, 5000);
        QCOMPARE(server.connectionCount(), 4u);
        QCOMPARE(answers, 4);
        readers.pop_back();
        QVERIFY(fifth.answeredWithin(5s));
        QCOMPARE(fifth.status(), 200);
        QVERIFY(EventWaits::until([&] { return answers == 5; }));
    }

private:
    QTemporaryDir mDir;
    QString mSite;
};

LOREBOOK_CORE_TEST_MAIN(TestPublishServeLimits)
#include "tst_publish_serve_limits.moc"
