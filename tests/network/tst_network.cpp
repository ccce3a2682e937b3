/*
 * Tests the network layer against local loopback servers: UrlPolicy's rules for addresses and file
 * names, blockingGet for small answers held in memory, and FileDownload for files written to disk.
 * Each test sets up a LoopbackServer whose paths give canned, raw, slow, streamed or silent
 * answers, calls the code under test, then checks statuses, error messages, which files are left
 * in a QTemporaryDir and how many requests each path received. Downloads are watched through
 * DownloadRun, whose signal spies fill while EventWaits spins the event loop. Where timing
 * matters, a ManualClock stands in for the program's clock, so time-outs come only when the test
 * moves it on. initTestCase trusts the test certificate before any TLS server is used.
 */
#include "Clock.h"
#include "Errors.h"
#include "EventWaits.h"
#include "FileDownload.h"
#include "HttpGet.h"
#include "LoopbackServer.h"
#include "TestMain.h"
#include "UrlPolicy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as an empty array, so a target that was never written
// compares equal to an empty body.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY inside a void helper returns from the helper, not the calling test, so a failed open is
// recorded but the test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The message of the NetworkError the call throws, or "no error" when it throws none.
template <typename Call> QString networkErrorOf(Call call) {
    // Only NetworkError is caught; any other exception leaves the call and fails the test.
    try {
        call();
    } catch (const NetworkError& error) {
        return error.message();
    }
    return QStringLiteral("no error");
}

// Bytes cycle through a to z, e.g. index 27 is 'b'. A copy that is shifted, cut short or padded
// therefore differs from the original. Qt::Uninitialized is safe here because the loop writes
// every byte.
QByteArray bodyOfSize(int size) {
    QByteArray body(size, Qt::Uninitialized);
    for (int index = 0; index < size; ++index)
        body[index] = static_cast<char>('a' + index % 26);
    return body;
}

// One download, run until it reports; the spies say what it reported.
struct DownloadRun {
    // The spies connect when the run is built, so it must exist before start is called. A fresh
    // DownloadRun for each start keeps signals from earlier starts out of its counts.
    explicit DownloadRun(FileDownload& download)
        : progress(&download, &FileDownload::progress),
          finished(&download, &FileDownload::finished), failed(&download, &FileDownload::failed) {}

    // Either a finished or a failed signal ends the run. The result is false when neither arrives
    // in time; the default wait is 10 seconds.
    bool waitForEnd(int milliseconds = 10000) {
        return EventWaits::until([this] { return finished.size() + failed.size() > 0; },
                                 milliseconds);
    }

    // As the tests read them, progress carries bytes so far and the total, finished carries the
    // HTTP status and the written path, and failed carries a message and a QNetworkReply error
    // code.
    QSignalSpy progress;
    QSignalSpy finished;
    QSignalSpy failed;
};

// Hidden files are listed too, so a leftover partial file whose name starts with a dot would show
// up.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class NetworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // This must come before any server with LoopbackServer::Security::TrustedTls is contacted.
    void initTestCase() { TestTls::trustTestCertificate(); }

    void refusalReasons_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        // The update server the program is pointed at; plain HTTP to this machine is allowed
        // only beside one that is itself plain HTTP on this machine.
        QTest::addColumn<QString>("server");
        QTest::newRow("https anywhere") << "https://updates.example.com/a" << true << "";
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080/a" << true << "";
        QTest::newRow("http on another 127/8 address") << "http://127.4.5.6/a" << true << "";
        QTest::newRow("http on ::1") << "http://[::1]:99/a" << true << "";
        QTest::newRow("http on localhost in capitals") << "HTTP://LocalHost/a" << true << "";
        QTest::newRow("http elsewhere") << "http://updates.example.com/a" << false << "";
        QTest::newRow("http on a private address") << "http://192.168.1.2/a" << false << "";
        // The host is a DNS name that only begins with the text of a loopback address, so it
        // counts as elsewhere.
        QTest::newRow("http on a name that starts like loopback")
            << "http://127.0.0.1.example.com/" << false << "";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a" << false << "";
        QTest::newRow("file") << "file:///etc/passwd" << false << "";
        QTest::newRow("no host") << "https:///a" << false << "";
        QTest::newRow("not an address") << "just words" << false << "";
        // The name must be localhost itself; a name merely ending in it is refused.
        QTest::newRow("http on a name that ends like loopback")
            << "http://evil-localhost/" << false << "";
        // These four rows use the server column: plain HTTP on this machine is refused unless the
        // configured server is plain HTTP on this machine, while HTTPS is allowed whatever the
        // server is.
        QTest::newRow("http on 127.0.0.1 while the server is on HTTPS")
            << "http://127.0.0.1:8080/a" << false << "https://updates.example.com";
        QTest::newRow("http on localhost while the server is HTTPS on this machine")
            << "http://localhost:8080/a" << false << "https://127.0.0.1:8443";
        QTest::newRow("http on 127.0.0.1 while the server is plain HTTP elsewhere")
            << "http://127.0.0.1:8080/a" << false << "http://updates.example.com";
        QTest::newRow("https while the server is plain HTTP on this machine")
            << "https://updates.example.com/a" << true << "http://localhost:8080";
    }
    void refusalReasons() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QFETCH(QString, server);
        // Rows without a server of their own run beside the tests' plain loopback server.
        const QUrl configured(server.isEmpty() ? QStringLiteral("http://127.0.0.1:1") : server);
        // An empty refusal reason means the address is allowed.
        QCOMPARE(UrlPolicy::refusalReason(QUrl(address), configured).isEmpty(), allowed);
    }

    // A plain name is a single path component: not empty, not "." or "..", with no slash,
    // backslash or control character. A leading dot is still allowed.
    void plainFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("release") << "release-1.2.sqlite" << true;
        QTest::newRow("hidden name is still plain") << ".x.sqlite" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "a/b.sqlite" << false;
        QTest::newRow("backslash") << "a\\b.sqlite" << false;
        QTest::newRow("control character") << QStringLiteral("a\nb") << false;
    }
    void plainFileNames() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(UrlPolicy::isPlainFileName(name), plain);
    }

    // The segment is taken from the text after the last slash, without the query or fragment and
    // without decoding. A trailing slash gives an empty segment, and a relative path still gives
    // its last part.
    void lastPathSegments_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("segment");
        QTest::newRow("archive") << "https://h/db/release-2.zip"
                                 << "release-2.zip";
        QTest::newRow("query and fragment left out") << "https://h/db/r.zip?x=1#y"
                                                     << "r.zip";
        QTest::newRow("ends in a slash") << "https://h/db/"
                                         << "";
        QTest::newRow("encoded slash stays encoded") << "https://h/db/a%2Fb.zip"
                                                     << "a%2Fb.zip";
        QTest::newRow("not an address") << "folder/name.zip"
                                        << "name.zip";
    }
    void lastPathSegments() {
        QFETCH(QString, address);
        QFETCH(QString, segment);
        QCOMPARE(UrlPolicy::lastPathSegment(address), segment);
    }

    void blockingGetAnswers() {
        LoopbackServer server;
        server.serve(QStringLiteral("/catalogue.json"), "[1,2]");
        server.serve(QStringLiteral("/gone"), "no such thing", 404);
        // Each call waits at most 5 seconds for its answer.
        const HttpResponse ok = blockingGet(server.url(QStringLiteral("/catalogue.json")), 5s);
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.body, QByteArray("[1,2]"));
        // An error status is an answer, not a failure.
        const HttpResponse missing = blockingGet(server.url(QStringLiteral("/gone")), 5s);
        QCOMPARE(missing.status, 404);
    }

    // An untrusted certificate must end in a NetworkError; its wording is left open here.
    void blockingGetOverTls() {
        LoopbackServer trusted(LoopbackServer::Security::TrustedTls);
        trusted.serve(QStringLiteral("/feed.xml"), "<a/>");
        QCOMPARE(blockingGet(trusted.url(QStringLiteral("/feed.xml")), 5s).body,
                 QByteArray("<a/>"));

        LoopbackServer untrusted(LoopbackServer::Security::UntrustedTls);
        untrusted.serve(QStringLiteral("/feed.xml"), "<a/>");
        QVERIFY(networkErrorOf([&] {
                    blockingGet(untrusted.url(QStringLiteral("/feed.xml")), 5s);
                }) != QLatin1String("no error"));
    }

    void blockingGetFailures() {
        LoopbackServer server;
        // The wait runs on the program's clock: it runs out as soon as the server hears the
        // request it never answers.
        ManualClock clock;
        // The handler never writes a reply. Moving the test clock 5000 ms as the request arrives
        // lets the 5 s wait run out at once, with no real waiting.
        server.handle(QStringLiteral("/silent"), [&](const QHttpServerRequest&, QTcpSocket*) {
            clock.advanceMilliseconds(5000);
        });
        // The answer announces 100 bytes but sends only the 11 of "only a part".
        server.serveRaw(QStringLiteral("/cut"),
                        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part", true);
        server.handle(QStringLiteral("/to-plain-elsewhere"), [](const QHttpServerRequest&,
                                                                QTcpSocket* socket) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: "
                          "http://updates.example.com/x\r\nContent-Length: 0\r\n\r\n");
        });

        // Plain HTTP to a host that is not this machine is refused, with a message naming HTTPS.
        QVERIFY(networkErrorOf([] {
                    blockingGet(QUrl(QStringLiteral("http://updates.example.com/a")), 5s);
                }).contains(QLatin1String("HTTPS")));
        QVERIFY(networkErrorOf([] {
                    blockingGet(LoopbackServer::refusedUrl(QStringLiteral("/a")), 5s);
                }) != QLatin1String("no error"));
        QVERIFY(networkErrorOf([&] {
                    // The message gives the limit in seconds: 5s shows as "5 s".
                    blockingGet(server.url(QStringLiteral("/silent")), 5s);
                }).contains(QLatin1String("did not answer within 5 s")));
        QVERIFY(networkErrorOf([&] { blockingGet(server.url(QStringLiteral("/cut")), 5s); }) !=
                QLatin1String("no error"));
        // A redirect from the loopback server to plain HTTP elsewhere is refused, and the message
        // says so.
        QVERIFY(networkErrorOf([&] {
                    blockingGet(server.url(QStringLiteral("/to-plain-elsewhere")), 5s);
                }).contains(QLatin1String("redirected")));
    }

    // A catalogue or a feed is a few kilobytes: an answer past the cap is refused before it is
    // held whole, whether or not it announces its length, and the rest is never fetched.
    void blockingGetRefusesAnAnswerPastItsCap() {
        // Exactly largestAnswer bytes is accepted, while one byte more is refused from the
        // announced length alone.
        LoopbackServer server;
        server.serve(QStringLiteral("/fits"), QByteArray(largestAnswer, '['));
        server.serve(QStringLiteral("/announced"), QByteArray(largestAnswer + 1, '['));
        // 32 MiB sent in 64 KiB pieces, 512 of them, with no Content-Length, so the cap can only
        // be enforced while reading.
        const qint64 hostile = 32 * 1024 * 1024;
        server.serveStream(QStringLiteral("/unannounced"),
                           "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
                           QByteArray(64 * 1024, '['), hostile);

        QCOMPARE(blockingGet(server.url(QStringLiteral("/fits")), 5s).body.size(), largestAnswer);
        QVERIFY(networkErrorOf([&] {
                    blockingGet(server.url(QStringLiteral("/announced")), 5s);
                }).contains(QLatin1String("larger than expected")));
        QVERIFY(networkErrorOf([&] {
                    blockingGet(server.url(QStringLiteral("/unannounced")), 5s);
                }).contains(QLatin1String("larger than expected")));
        // A quarter of 32 MiB is 8 MiB, 128 pieces. Streaming less than that shows the client
        // closed the connection early instead of draining the whole stream.
        QVERIFY2(server.streamedBytes() < hostile / 4,
                 qPrintable(QString::number(server.streamedBytes())));
    }

    // Where a redirect may lead, for the blocking GET and the file download alike. Once a hop
    // went over HTTPS, every later one must; plain HTTP to this machine is allowed only beside
    // an update server that is itself plain HTTP on this machine.
    void redirectsNeverLeaveHttps_data() {
        // start is "tls:" or "plain:" followed by the path to request first on that server.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("serverOnHttps");
        QTest::addColumn<bool>("reached");
        QTest::newRow("HTTPS to plain HTTP on this machine") << "tls:/to-plain" << false << false;
        // plain /hop leads to tls /back-to-plain, then to plain /final. That last hop is refused
        // because an earlier hop used HTTPS.
        QTest::newRow("HTTP, then HTTPS, then HTTP again") << "plain:/hop" << false << false;
        // plain /up leads straight to tls /final, so the only plain HTTP is the first request to
        // this machine, which this server setting allows.
        QTest::newRow("HTTP to HTTPS") << "plain:/up" << false << true;
        // With the server on HTTPS, even the first plain request to this machine is refused.
        QTest::newRow("plain HTTP on this machine, the server on HTTPS")
            << "plain:/final" << true << false;
        QTest::newRow("HTTPS to plain HTTP on this machine, the server on HTTPS")
            << "tls:/to-plain" << true << false;
        QTest::newRow("HTTPS throughout, the server on HTTPS") << "tls:/final" << true << true;
    }
    void redirectsNeverLeaveHttps() {
        QFETCH(QString, start);
        QFETCH(bool, serverOnHttps);
        QFETCH(bool, reached);
        LoopbackServer plain;
        LoopbackServer tls(LoopbackServer::Security::TrustedTls);
        // Builds a bare 302 with an absolute Location and an empty body.
        const auto redirect = [](LoopbackServer& from, const QString& path, const QUrl& to) {
            from.serveRaw(path,
                          "HTTP/1.1 302 Found\r\nLocation: " + to.toEncoded() +
                              "\r\nContent-Length: 0\r\n\r\n",
                          false);
        };
        redirect(tls, QStringLiteral("/to-plain"), plain.url(QStringLiteral("/final")));
        redirect(plain, QStringLiteral("/hop"), tls.url(QStringLiteral("/back-to-plain")));
        redirect(tls, QStringLiteral("/back-to-plain"), plain.url(QStringLiteral("/final")));
        redirect(plain, QStringLiteral("/up"), tls.url(QStringLiteral("/final")));
        plain.serve(QStringLiteral("/final"), "reached");
        tls.serve(QStringLiteral("/final"), "reached");
        // Points the update server at one of the two loopback servers, and that server's scheme
        // decides whether plain HTTP on this machine is allowed.
        const UpdateServerOverride server(serverOnHttps ? tls.url(QString())
                                                        : plain.url(QString()));
        // E.g. "tls:/to-plain" gives "/to-plain".
        const QString path = start.section(QLatin1Char(':'), 1);
        const QUrl url = start.startsWith(QLatin1String("tls")) ? tls.url(path) : plain.url(path);

        // The blocking GET goes first; its message is kept and checked once the download of the
        // same URL has ended too.
        const QString getError =
            networkErrorOf([&] { QCOMPARE(blockingGet(url, 5s).body, QByteArray("reached")); });
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("file"));
        FileDownload download;
        DownloadRun run(download);
        download.start(url, target);
        QVERIFY(run.waitForEnd());

        // No row may reach plain /final. Rows that succeed end at tls /final, and refused rows
        // must be stopped before the request is sent, for both the GET and the download.
        QCOMPARE(plain.requests(QStringLiteral("/final")), 0);
        if (reached) {
            QCOMPARE(getError, QStringLiteral("no error"));
            QCOMPARE(readFile(target), QByteArray("reached"));
            return;
        }
        // Both paths refuse with "refused" in the message, and the download leaves no file of any
        // kind behind.
        QVERIFY2(getError.contains(QLatin1String("refused")), qPrintable(getError));
        QCOMPARE(run.failed.size(), 1);
        QVERIFY(run.failed.first().at(0).toString().contains(QLatin1String("refused")));
        QVERIFY(filesIn(folder.path()).isEmpty());
    }

    void downloadLandsWhole() {
        QTemporaryDir folder;
        // 3 MiB is large enough that progress is reported before the transfer ends.
        const QByteArray body = bodyOfSize(3 * 1024 * 1024);
        LoopbackServer server;
        server.serve(QStringLiteral("/release.zip"), body);
        // 128 KiB in 16 KiB pieces, 8 in all, with no Content-Length sent.
        server.serveSlowly(QStringLiteral("/no-length.zip"), body.left(128 * 1024), 16 * 1024, 60,
                           LoopbackServer::Length::Unsent);
        const QString target = folder.filePath(QStringLiteral("release.zip"));
        // An existing target must be replaced by the download, not appended to.
        writeFile(target, "the old file");

        FileDownload download;
        DownloadRun run(download);
        download.start(server.url(QStringLiteral("/release.zip")), target);
        QVERIFY(run.waitForEnd());
        QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed.value(0).value(0).toString()));
        // A completed download finishes with the HTTP status and the path it wrote.
        QCOMPARE(run.finished.first().at(0).toInt(), 200);
        QCOMPARE(run.finished.first().at(1).toString(), target);
        QCOMPARE(readFile(target), body);
        QVERIFY(!run.progress.isEmpty());
        // The last report's first value is the full body size, and only the target remains, so no
        // partial file is left over.
        QCOMPARE(run.progress.last().at(0).toLongLong(), qint64(body.size()));
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("release.zip")});

        // Without a length the total is unknown, and the body still lands whole. (Qt reports
        // progress at most every 150 ms, hence the slow pieces.)
        DownloadRun unknownLength(download);
        const QString second = folder.filePath(QStringLiteral("no-length.zip"));
        download.start(server.url(QStringLiteral("/no-length.zip")), second);
        QVERIFY(unknownLength.waitForEnd());
        QCOMPARE(readFile(second), body.left(128 * 1024));
        // At least one report gives a total of zero or less, which is how an unknown length shows.
        QVERIFY(std::any_of(
            unknownLength.progress.begin(), unknownLength.progress.end(),
            [](const QList<QVariant>& report) { return report.at(1).toLongLong() <= 0; }));
    }

    // An answer that is not a success finishes rather than fails, with its status and an empty
    // path, and writes nothing.
    void downloadAnswersWithoutFile() {
        QTemporaryDir folder;
        LoopbackServer server;
        server.serve(QStringLiteral("/missing.zip"), "not found", 404);
        server.serveRaw(
            QStringLiteral("/moved.zip"),
            "HTTP/1.1 302 Found\r\nLocation: /elsewhere.zip\r\nContent-Length: 0\r\n\r\n", false);
        server.serve(QStringLiteral("/elsewhere.zip"), "moved here");
        const QString target = folder.filePath(QStringLiteral("x.zip"));

        FileDownload download;
        DownloadRun notFound(download);
        download.start(server.url(QStringLiteral("/missing.zip")), target);
        QVERIFY(notFound.waitForEnd());
        QCOMPARE(notFound.finished.first().at(0).toInt(), 404);
        QVERIFY(notFound.finished.first().at(1).toString().isEmpty());

        DownloadRun refused(download);
        // The arguments after the target are the idle time-out and the redirect mode. With
        // Redirects::Refuse the 302 itself is the result, and its Location is never requested.
        download.start(server.url(QStringLiteral("/moved.zip")), target, std::chrono::seconds(60),
                       FileDownload::Redirects::Refuse);
        QVERIFY(refused.waitForEnd());
        QCOMPARE(refused.finished.first().at(0).toInt(), 302);
        QCOMPARE(server.requests(QStringLiteral("/elsewhere.zip")), 0);
        QVERIFY(filesIn(folder.path()).isEmpty());

        DownloadRun followed(download);
        // With the default mode the relative Location is followed on the same server.
        download.start(server.url(QStringLiteral("/moved.zip")), target);
        QVERIFY(followed.waitForEnd());
        QCOMPARE(readFile(target), QByteArray("moved here"));
    }

    // Each failure here must leave the old target byte for byte and no partial file, which the
    // closing checks confirm after all five runs.
    void downloadFailuresLeaveNothing() {
        QTemporaryDir folder;
        LoopbackServer server;
        server.serveRaw(QStringLiteral("/cut.zip"),
                        "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part", true);
        server.serveSilence(QStringLiteral("/silent.zip"));
        const QString target = folder.filePath(QStringLiteral("release.zip"));
        writeFile(target, "the old file");

        FileDownload download;
        DownloadRun cut(download);
        download.start(server.url(QStringLiteral("/cut.zip")), target);
        QVERIFY(cut.waitForEnd());
        QCOMPARE(cut.failed.size(), 1);
        QCOMPARE(readFile(target), QByteArray("the old file"));

        DownloadRun refused(download);
        download.start(LoopbackServer::refusedUrl(QStringLiteral("/r.zip")), target);
        QVERIFY(refused.waitForEnd());
        // The second failed argument is the QNetworkReply error code.
        QCOMPARE(refused.failed.first().at(1).toInt(), int(QNetworkReply::ConnectionRefusedError));

        DownloadRun quiet(download);
        // Here the idle time-out is 300 ms, and the silent server never sends a byte.
        download.start(server.url(QStringLiteral("/silent.zip")), target, 300ms);
        QVERIFY(quiet.waitForEnd());
        QCOMPARE(quiet.failed.first().at(1).toInt(), int(QNetworkReply::TimeoutError));

        DownloadRun plainElsewhere(download);
        // Refused before any connection, with a message naming HTTPS, as blockingGet does.
        download.start(QUrl(QStringLiteral("http://updates.example.com/r.zip")), target);
        QVERIFY(plainElsewhere.waitForEnd());
        QVERIFY(plainElsewhere.failed.first().at(0).toString().contains(QLatin1String("HTTPS")));

        server.serveRaw(QStringLiteral("/to-plain-elsewhere.zip"),
                        "HTTP/1.1 302 Found\r\nLocation: http://updates.example.com/x.zip\r\n"
                        "Content-Length: 0\r\n\r\n",
                        false);
        DownloadRun badRedirect(download);
        download.start(server.url(QStringLiteral("/to-plain-elsewhere.zip")), target);
        QVERIFY(badRedirect.waitForEnd());
        // A redirect to plain HTTP elsewhere fails with InsecureRedirectError.
        QCOMPARE(badRedirect.failed.first().at(1).toInt(),
                 int(QNetworkReply::InsecureRedirectError));

        DownloadRun unwritable(download);
        server.serve(QStringLiteral("/fine.zip"), "fine");
        // A target inside a folder that does not exist fails instead of creating the folder.
        download.start(server.url(QStringLiteral("/fine.zip")),
                       folder.filePath(QStringLiteral("no-such-folder/release.zip")));
        QVERIFY(unwritable.waitForEnd());
        QCOMPARE(unwritable.failed.size(), 1);

        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("release.zip")});
        QCOMPARE(readFile(target), QByteArray("the old file"));
    }

    // Another user, or an earlier run, may have left links where the download writes: neither
    // the partial file nor the target is ever written through one.
    void aDownloadNeverWritesThroughALink() {
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        const QString otherVictim = elsewhere.filePath(QStringLiteral("other victim"));
        writeFile(victim, "the user's own file");
        writeFile(otherVictim, "another file of the user's");
        const QString target = folder.filePath(QStringLiteral("installer.deb"));
        // The test places links at ".installer.deb.part" and at the target itself, the partial
        // file's name taken as a dot, the target's name and ".part".
        QVERIFY(QFile::link(victim, folder.filePath(QStringLiteral(".installer.deb.part"))));
        QVERIFY(QFile::link(otherVictim, target));
        const QByteArray body = bodyOfSize(200 * 1024);
        LoopbackServer server;
        server.serve(QStringLiteral("/installer.deb"), body);

        FileDownload download;
        DownloadRun run(download);
        download.start(server.url(QStringLiteral("/installer.deb")), target, 60s,
                       FileDownload::Redirects::Refuse, FileDownload::Digest::Sha256);
        QVERIFY(run.waitForEnd());
        QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed.value(0).value(0).toString()));
        QCOMPARE(readFile(victim), QByteArray("the user's own file"));
        QCOMPARE(readFile(otherVictim), QByteArray("another file of the user's"));
        // The link at the target is replaced by a regular file, not followed.
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readFile(target), body);
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("installer.deb")});
        // The digest is of the bytes written, taken as they went to disk.
        QCOMPARE(download.sha256(), QCryptographicHash::hash(body, QCryptographicHash::Sha256));

        // Without a digest asked for, none is taken.
        DownloadRun again(download);
        download.start(server.url(QStringLiteral("/installer.deb")), target);
        QVERIFY(again.waitForEnd());
        // sha256 is cleared when a later start asks for no digest.
        QVERIFY(download.sha256().isEmpty());
    }

    // The idle time-out ends a transfer that goes quiet, not one that is slow: every piece
    // that arrives starts it anew. The clock is the test's, so time passes only when told.
    void theIdleTimeOutRestartsWhileDataFlows() {
        ManualClock clock;
        QTemporaryDir folder;
        LoopbackServer server;
        // 40 KiB in 2 KiB pieces gives 20 pieces.
        const QByteArray body = bodyOfSize(40 * 1024);
        // Qt reports progress at most every 150 ms, hence pieces spread over most of a second.
        server.serveSlowly(QStringLiteral("/slow.zip"), body, 2048, 40);
        server.serveSilence(QStringLiteral("/silent.zip"));
        const QString target = folder.filePath(QStringLiteral("slow.zip"));

        FileDownload download;
        DownloadRun slow(download);
        // Each piece comes 0.6 of the time-out after the last: many time-outs in all.
        connect(&download, &FileDownload::progress, this,
                [&clock] { clock.advanceMilliseconds(600); });
        download.start(server.url(QStringLiteral("/slow.zip")), target, 1000ms);
        QVERIFY(slow.waitForEnd());
        QVERIFY2(slow.failed.isEmpty(), qPrintable(slow.failed.value(0).value(0).toString()));
        QVERIFY(slow.progress.size() >= 3);
        QCOMPARE(readFile(target), body);

        // Drops the clock-moving slot, so during the silent run the clock moves only in the steps
        // below.
        download.disconnect(this);
        DownloadRun quiet(download);
        download.start(server.url(QStringLiteral("/silent.zip")), target, 1000ms);
        // Waiting for the request first means the idle wait is already running before the clock
        // moves.
        QVERIFY(
            EventWaits::until([&] { return server.requests(QStringLiteral("/silent.zip")) == 1; }));
        // One millisecond short of the 1000 ms limit, so no failure may be queued yet.
        clock.advanceMilliseconds(999);
        QCoreApplication::processEvents(); // what the step set going, if anything, is seen to
        QCOMPARE(quiet.failed.size(), 0);
        // This brings the total to exactly 1000 ms, which must be enough for the time-out.
        clock.advanceMilliseconds(1);
        QVERIFY(quiet.waitForEnd());
        QCOMPARE(quiet.failed.first().at(1).toInt(), int(QNetworkReply::TimeoutError));
    }

    void cancelStopsTheTransfer() {
        QTemporaryDir folder;
        LoopbackServer server;
        server.serveSlowly(QStringLiteral("/slow.zip"), bodyOfSize(64 * 1024), 1024, 20);
        const QString target = folder.filePath(QStringLiteral("slow.zip"));

        // Before any progress: nothing is reported and nothing is left.
        FileDownload download;
        DownloadRun early(download);
        download.start(server.url(QStringLiteral("/slow.zip")), target);
        // Cancelled before the event loop has run, it must stop at once and never report.
        download.cancel();
        QVERIFY(!download.isRunning());

        // While it runs: the server sees the client go.
        DownloadRun running(download);
        download.start(server.url(QStringLiteral("/slow.zip")), target);
        // Waits in real time for the first piece, so the cancel below comes mid-transfer.
        QVERIFY(running.progress.wait(5000));
        download.cancel();
        // The server counts an answer it could not finish because the client closed the
        // connection.
        QVERIFY(EventWaits::until([&] { return server.abandonedAnswers() == 1; }, 5000));
        // Neither cancelled run may report finished or failed, and no partial file may be left.
        QCOMPARE(early.finished.size() + early.failed.size(), 0);
        QCOMPARE(running.finished.size() + running.failed.size(), 0);
        QVERIFY(filesIn(folder.path()).isEmpty());
    }
};

LOREBOOK_TEST_MAIN(NetworkTest)
#include "tst_network.moc"
