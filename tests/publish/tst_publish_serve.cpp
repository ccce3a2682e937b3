/*
 * Tests a static site server by serving a temporary site folder on a loopback port and sending it
 * requests. initTestCase builds the site, including links that point out of it and a sibling
 * folder whose name begins like the site's, then starts one shared server whose port the later
 * tests use. Most tests speak raw HTTP through rawRequest so that targets reach the server
 * unaltered, and parseAnswer turns each reply into status, type, length and body. Other tests
 * stream a large file to disk, serve over TLS with a given certificate, and run the serve command
 * as a child process that a signal stops.
 */
#include "Errors.h"
#include "EventWaits.h"
#include "FileDownload.h"
#include "HttpGet.h"
#include "LoopbackServer.h"
#include "PublishFixtures.h"
#include "SitePath.h"
#include "StaticSiteServer.h"
#include "TestMain.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

using PublishFixtures::writeFile;

namespace {

// A status of 0 means no complete head was seen, and a contentLength of -1 means no Content-Length
// header arrived.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    qint64 contentLength = -1;
};

// Sends the request line exactly as given (clients tidy "..") and reads the whole answer: until
// the server closes the connection or has sent the length it announced.
Answer parseAnswer(const QByteArray& reply);

// The request is written only once connected. The loop quits when the parsed reply has a status
// and at least the announced body length, on disconnect or error, or after 20 seconds.
Answer rawRequest(quint16 port, const QByteArray& method, const QByteArray& target) {
    QTcpSocket socket;
    QByteArray reply;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
        socket.write(method + ' ' + target +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
        reply += socket.readAll();
        const Answer sofar = parseAnswer(reply);
        // A HEAD answer announces a length but sends no body, so waiting for that many bytes would
        // last until the timeout. Without any Content-Length, expected is -1 and only the server's
        // close ends the wait.
        const qint64 expected = method == "HEAD" ? 0 : sofar.contentLength;
        if (sofar.status != 0 && expected >= 0 && sofar.body.size() >= expected)
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    // Bytes that arrived together with the disconnect or the timeout are still in the socket's
    // buffer and are collected here.
    reply += socket.readAll();
    return parseAnswer(reply);
}

Answer parseAnswer(const QByteArray& reply) {
    Answer answer;
    // Until the blank line that ends the head has arrived, the empty Answer with status 0 tells
    // rawRequest that the reply is still partial.
    const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return {};
    // Splitting on '\n' leaves each line's '\r' in place, and trimmed() below removes it.
    const QList<QByteArray> lines = reply.left(headerEnd).split('\n');
    // The status is the second word of the first line, so "HTTP/1.1 404 Not Found" gives 404.
    answer.status = lines.first().split(' ').value(1).toInt();
    for (const QByteArray& line : lines.mid(1)) {
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
        if (name == "content-type")
            answer.contentType = value;
        if (name == "content-length")
            answer.contentLength = value.toLongLong();
    }
    // The body is everything after the four bytes of "\r\n\r\n".
    answer.body = reply.mid(headerEnd + 4);
    return answer;
}

} // namespace

class TestPublishServe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(mDir.isValid());
        mSite = mDir.filePath(QStringLiteral("site"));
        writeFile(mSite, QStringLiteral("updater/lorebook/applications.xml"), "<Applications/>");
        writeFile(mSite, QStringLiteral("updater/lorebook/databases/releases.json"), "[]");
        writeFile(mSite, QStringLiteral("docs/index.html"), "<h1>site</h1>");
        writeFile(mDir.path(), QStringLiteral("secret.txt"), "outside the site");
        // escape.txt is a link inside the site to a file outside it, so the server has to judge a
        // path by where it resolves, not by its text.
        QVERIFY(QFile::link(mDir.filePath(QStringLiteral("secret.txt")),
                            mSite + QStringLiteral("/escape.txt")));
        // A folder beside the site whose name begins like the site's.
        writeFile(mDir.path(), QStringLiteral("site-private/notes.txt"), "beside the site");
        // The sibling's path begins with the site's path as a string, so a plain prefix test on
        // resolved paths would let this link through.
        QVERIFY(QFile::link(mDir.filePath(QStringLiteral("site-private")),
                            mSite + QStringLiteral("/private")));
        mServer = std::make_unique<StaticSiteServer>(mSite);
        // Port 0 lets the system pick a free port, and an empty optional means the server did not
        // start.
        const std::optional<quint16> port = mServer->start(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        mPort = *port;
    }

    // Every refused target expects the same 404 body as a missing file, so a refusal never reveals
    // whether something exists outside the site.
    void answersFilesAndRefusesEverythingOutside_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("catalogue")
            << QByteArray("/updater/lorebook/databases/releases.json") << 200 << QByteArray("[]");
        QTest::newRow("folder gives its index")
            << QByteArray("/docs/") << 200 << QByteArray("<h1>site</h1>");
        QTest::newRow("encoded letters") << QByteArray("/updater/lorebook/%61pplications.xml")
                                         << 200 << QByteArray("<Applications/>");
        QTest::newRow("missing") << QByteArray("/nothing.zip") << 404 << QByteArray("Not found\n");
        QTest::newRow("dot dot") << QByteArray("/../secret.txt") << 404
                                 << QByteArray("Not found\n");
        QTest::newRow("dot dot inside")
            << QByteArray("/docs/../../secret.txt") << 404 << QByteArray("Not found\n");
        QTest::newRow("encoded dot dot")
            << QByteArray("/%2e%2e/secret.txt") << 404 << QByteArray("Not found\n");
        QTest::newRow("upper-case encoded dot dot")
            << QByteArray("/docs/%2E%2E/%2E%2E/secret.txt") << 404 << QByteArray("Not found\n");
        QTest::newRow("encoded slash")
            << QByteArray("/..%2fsecret.txt") << 404 << QByteArray("Not found\n");
        QTest::newRow("backslash")
            << QByteArray("/docs/..%5C..%5Csecret.txt") << 404 << QByteArray("Not found\n");
        QTest::newRow("link out of the site")
            << QByteArray("/escape.txt") << 404 << QByteArray("Not found\n");
        QTest::newRow("link into a sibling folder")
            << QByteArray("/private/notes.txt") << 404 << QByteArray("Not found\n");
        // A ".." that would lead back inside the site is still refused, so the rule rejects the
        // segment itself rather than only where it leads.
        QTest::newRow("dot dot back into the site")
            << QByteArray("/docs/../docs/index.html") << 404 << QByteArray("Not found\n");
        // %00 decodes to a NUL byte, which could cut the path short to "/docs/index.html" if it
        // were passed on as a C string.
        QTest::newRow("NUL byte") << QByteArray("/docs/index.html%00.txt") << 404
                                  << QByteArray("Not found\n");
        // An absolute-form target must meet the same rules as a path.
        QTest::newRow("absolute form")
            << QByteArray("http://127.0.0.1/../secret.txt") << 404 << QByteArray("Not found\n");
    }
    void answersFilesAndRefusesEverythingOutside() {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const Answer answer = rawRequest(mPort, "GET", target);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body, body);
    }

    void headGivesTheLengthWithoutTheBody() {
        const Answer answer = rawRequest(mPort, "HEAD", "/updater/lorebook/applications.xml");
        QCOMPARE(answer.status, 200);
        // 15 is the length of "<Applications/>".
        QCOMPARE(answer.contentLength, qint64(15));
        QCOMPARE(answer.contentType, QByteArray("application/xml; charset=utf-8"));
        QVERIFY(answer.body.isEmpty());
        const Answer missing = rawRequest(mPort, "HEAD", "/nothing.zip");
        QCOMPARE(missing.status, 404);
        QVERIFY(missing.body.isEmpty());
        // Methods other than GET and HEAD get 405.
        QCOMPARE(rawRequest(mPort, "POST", "/docs/index.html").status, 405);
    }

    void theAccessLogShowsControlCharactersEncoded() {
        QStringList logged;
        connect(mServer.get(), &StaticSiteServer::answered, this,
                [&logged](const QString& method, const QString& path, int status) {
                    logged << method + QLatin1Char(' ') + path + QLatin1Char(' ') +
                                  QString::number(status);
                });
        // The escape byte, the DEL byte and the two UTF-8 bytes of é are sent raw. The log is
        // expected to show each of them percent-encoded, while printable "[2J" stays as it is, so
        // a log line cannot carry terminal control sequences.
        QCOMPARE(rawRequest(mPort, "GET", "/docs/\x1b[2J\x7f\xc3\xa9.html").status, 404);
        // The answered signal may come after rawRequest has returned, so the test waits for it.
        QVERIFY(EventWaits::until([&] { return !logged.isEmpty(); }));
        QCOMPARE(logged, QStringList{QStringLiteral("GET /docs/%1B[2J%7F%C3%A9.html 404")});
        // The lambda captures a local list by reference, so it is disconnected before that list
        // goes out of scope.
        mServer->disconnect(this);
    }

    void aLargeFileArrivesWholeWithItsLength() {
        // 24 MiB with a pattern that shows a lost or repeated piece.
        QByteArray large;
        large.reserve(24 << 20);
        for (int i = 0; large.size() < (24 << 20); ++i)
            large += QByteArray::number(i).rightJustified(16, '.');
        writeFile(mSite, QStringLiteral("updater/lorebook/databases/big.zip"), large);

        const QByteArray target = "/updater/lorebook/databases/big.zip";
        const Answer head = rawRequest(mPort, "HEAD", target);
        QCOMPARE(head.contentLength, large.size());
        QCOMPARE(head.contentType, QByteArray("application/zip"));
        // Fetched as the catalogue fetches an archive: streamed to a file (a blocking GET takes
        // no answer this large).
        QTemporaryDir scratch;
        const QString saved = scratch.filePath(QStringLiteral("big.zip"));
        FileDownload download;
        QSignalSpy finished(&download, &FileDownload::finished);
        QSignalSpy failed(&download, &FileDownload::failed);
        // The server lives on this thread: an event loop that never sleeps keeps it sending.
        QEventLoop loop;
        connect(&download, &FileDownload::finished, &loop, &QEventLoop::quit);
        connect(&download, &FileDownload::failed, &loop, &QEventLoop::quit);
        // The loop is bounded at 60 seconds. Afterwards the spies tell whether the download
        // finished, failed or neither.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        download.start(siteUrl(QString::fromLatin1(target)), saved);
        loop.exec();
        QCOMPARE(failed.size(), 0);
        QCOMPARE(finished.size(), 1);
        // The first argument of finished is the HTTP status.
        QCOMPARE(finished.first().at(0).toInt(), 200);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == large);
    }

    void servesOverTlsWithTheGivenCertificate() {
        TestTls::trustTestCertificate();
        StaticSiteServer secure(mSite);
        secure.useTls(QStringLiteral(LOREBOOK_TEST_TLS_DIR "/trusted-server.pem"),
                      QStringLiteral(LOREBOOK_TEST_TLS_DIR "/trusted-server.key"));
        // useTls is called before start, so the listening port speaks TLS from its first
        // connection.
        const std::optional<quint16> port = secure.start(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        QUrl url(QStringLiteral("https://127.0.0.1/updater/lorebook/databases/releases.json"));
        url.setPort(*port);
        const HttpResponse response = blockingGet(url, std::chrono::seconds(30));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("[]"));
        // An HTML file given as both certificate and key has to be rejected with LorebookError
        // rather than accepted.
        QVERIFY_THROWS_EXCEPTION(LorebookError,
                                 secure.useTls(mSite + QStringLiteral("/docs/index.html"),
                                               mSite + QStringLiteral("/docs/index.html")));
    }

    void theCommandPrintsItsAddressAndStopsOnASignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void theCommandPrintsItsAddressAndStopsOnASignal() {
        QFETCH(int, signalNumber);
        QProcess server;
        QByteArray output;
        QVERIFY(PublishFixtures::startPublishCommand(
            server, {QStringLiteral("serve"), mSite, QStringLiteral("--port"), QStringLiteral("0")},
            output));
        // The command's output must begin with its "Serving" line, and the captured URL carries
        // the port that the system chose for --port 0.
        const QRegularExpressionMatch address =
            QRegularExpression(QStringLiteral("^Serving .* at (http://127\\.0\\.0\\.1:\\d+)/\n"))
                .match(QString::fromUtf8(output));
        QVERIFY2(address.hasMatch(), output.constData());
        const HttpResponse response =
            blockingGet(QUrl(address.captured(1) + QStringLiteral("/docs/index.html")),
                        std::chrono::seconds(10));
        QCOMPARE(response.body, QByteArray("<h1>site</h1>"));
        ::kill(pid_t(server.processId()), signalNumber);
        QVERIFY(server.waitForFinished(10000));
        // Both SIGTERM and SIGINT have to end the command normally with exit code 0.
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        // Output written after start-up, the access log line and the final "Stopped." line, is
        // read only once the process has ended.
        output += server.readAllStandardOutput();
        QVERIFY(output.contains("GET /docs/index.html 200\n"));
        QVERIFY(output.endsWith("Stopped.\n"));
    }

private:
    // The path has to begin with '/', and the URL points at the shared server's port.
    QUrl siteUrl(const QString& path) const {
        QUrl url(QStringLiteral("http://127.0.0.1") + path);
        url.setPort(mPort);
        return url;
    }

    QTemporaryDir mDir;
    QString mSite;
    // Created in initTestCase, it serves every test that uses mPort.
    std::unique_ptr<StaticSiteServer> mServer;
    quint16 mPort = 0;
};

LOREBOOK_TEST_MAIN(TestPublishServe)
#include "tst_publish_serve.moc"
