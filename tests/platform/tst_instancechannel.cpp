/*
 * Tests the single-instance channel and the line format its requests travel in.
 * InstanceRequestFormat is checked on its own: a request must survive encode and decode as one
 * newline-ended line, and each malformed line must be rejected with a reason. The remaining tests
 * start a first InstanceChannel that listens on this thread. They then play later starts with
 * startSecond, which claims on a thread of its own, or speak to the socket as raw peers with
 * sendRaw and QLocalSocket. The listener warns from its own thread, so WarningLog collects those
 * warnings across threads while the tests wait for them with EventWaits::until.
 */
#include "EventWaits.h"
#include "InstanceChannel.h"
#include "PrivateFolder.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMutex>
#include <QThread>

#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Registers InstanceRequest with Qt's meta-type system so that values of it can be carried in a
// QVariant.
Q_DECLARE_METATYPE(InstanceRequest)

namespace {

using Outcome = InstanceChannel::Outcome;

// A fresh socket path in the test's private runtime folder.
QString freshSocketPath() {
    // Counts up across the whole test run, so the first call asks for test.channel.1 and the next
    // for test.channel.2, and no test meets a socket that an earlier test left.
    static int count = 0;
    return InstanceChannel::userSocketPath(QStringLiteral("test.channel.%1").arg(++count));
}

// A later start of the program: runs on a thread of its own because handing over blocks while
// the first instance, on this thread, has to answer.
Outcome startSecond(const QString& socketPath, const InstanceRequest& request) {
    // Stays Unavailable if the thread never gets to set it.
    Outcome outcome = Outcome::Unavailable;
    // The lambda holds socketPath, request and outcome by reference, so the thread has to be
    // finished before this function returns.
    std::unique_ptr<QThread> second(QThread::create([&] {
        InstanceChannel channel(socketPath);
        outcome = channel.claimOrHandOver(request);
    }));
    // Told on this thread, so the wait wakes for it.
    bool ended = false;
    // The finished signal comes from the second thread, but context lives on this one, so the
    // lambda is queued and runs here while the wait below spins this thread.
    QObject context;
    QObject::connect(second.get(), &QThread::finished, &context, [&] { ended = true; });
    second->start();
    // After 10 seconds without the thread ending, the result is Unavailable whatever outcome
    // holds.
    const bool done = EventWaits::until([&] { return ended; }, 10000);
    // Blocks until the thread is done even when the wait above ran out.
    second->wait(); // it uses what lives here: it must end before they go
    return done ? outcome : Outcome::Unavailable;
}

// What a crashed instance leaves: a socket file that nobody listens on any more.
bool leaveStaleSocket(const QString& path) {
    // Binding a stream socket creates the socket file, and closing it without listening or
    // unlinking leaves that file behind.
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // qstrncpy cuts the path to fit sun_path and ends it with a null, so a path that is too long
    // would be bound under another name; the exists check below catches that case.
    qstrncpy(address.sun_path, encoded.constData(), sizeof address.sun_path);
    const bool bound =
        bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(descriptor);
    // Both are needed: a failed bind creates nothing, and a cut-down path leaves nothing at path.
    return bound && QFile::exists(path);
}

// Sends raw bytes as a peer would and returns the answer once the channel closes the line.
QByteArray sendRaw(const QString& socketPath, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // The sentinel answers never equal any answer the tests expect, so a failed wait shows up in
    // the comparison with a readable value.
    if (!EventWaits::until([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000))
        return "no connection";
    socket.write(bytes);
    // The channel gives its answer and then closes the line, so the full answer is known only once
    // the socket is unconnected.
    if (!EventWaits::until([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000))
        return "still connected";
    return socket.readAll();
}

// Collects the channel's warnings, from whichever thread, while it lives.
class WarningLog {
public:
    // A single static pointer backs the log, so only one WarningLog may be alive at a time.
    WarningLog() {
        sActive = this;
        // The previous handler is kept so that the destructor can put it back. While the log
        // lives, messages it does not record are not passed on to that handler.
        mPrevious = qInstallMessageHandler(&WarningLog::record);
    }
    ~WarningLog() {
        qInstallMessageHandler(mPrevious);
        sActive = nullptr;
    }
    // Locks because record may append from the listener's thread while the test thread reads.
    bool contains(const QString& text) const {
        QMutexLocker locker(&mMutex);
        return std::any_of(mMessages.cbegin(), mMessages.cend(),
                           [&](const QString& message) { return message.contains(text); });
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Keeps only warnings in the lorebook.instance category, so the tests look at nothing but
        // the channel's own messages.
        if (type != QtWarningMsg || qstrcmp(context.category, "lorebook.instance") != 0)
            return;
        // sActive is set whenever this handler is installed, because the constructor installs the
        // handler and the destructor removes it.
        QMutexLocker locker(&sActive->mMutex);
        sActive->mMessages.append(text);
        // The test waits for it on the user-interface thread: wake that thread to look again.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }

    // Lets the static handler, which receives no object, find the live log.
    static inline WarningLog* sActive = nullptr;
    QtMessageHandler mPrevious = nullptr;
    // Mutable so that the const contains can lock it.
    mutable QMutex mMutex;
    QStringList mMessages;
};

} // namespace

// Qt Test runs each private slot as a test function in the order they are declared, and each _data
// slot supplies the rows for the function of the same name.
class InstanceChannelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Round-trips an absolute path, a relative path with a space, and a path with non-ASCII
    // characters.
    void requestsSurviveTheirLine() {
        const QString relative = QStringLiteral("docs/release one.sqlite");
        const InstanceRequest request{{QStringLiteral("/tmp/a.sqlite"), relative,
                                       QStringLiteral("/tmp/\u00e9t\u00e9/\u6587.sqlite")}};
        // The encoder must put out exactly one newline, at the end, because the channel splits
        // requests at newlines.
        const QByteArray line = InstanceRequestFormat::encode(request);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        // decode takes the line without its newline, hence chopped(1).
        const std::optional<InstanceRequest> decoded =
            InstanceRequestFormat::decode(line.chopped(1));
        QVERIFY(decoded);
        QCOMPARE(decoded->files.at(0), QStringLiteral("/tmp/a.sqlite"));
        // The receiver does not share the sender's working folder.
        QCOMPARE(decoded->files.at(1), QDir::current().absoluteFilePath(relative));
        QCOMPARE(decoded->files.at(2), request.files.at(2));
        // An empty request, with no files and no search, must round-trip too.
        QCOMPARE(InstanceRequestFormat::decode(InstanceRequestFormat::encode({}).chopped(1)),
                 std::optional<InstanceRequest>(InstanceRequest{}));
    }

    // Each row is one line that decode has to reject, every one for a different reason.
    void onlyWellFormedRequestsAreAccepted_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("not JSON") << QByteArray("open /tmp/a.sqlite");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"format\":1,\"request\":\"open\","
                                                     "\"files\":[\"/tmp/\xff.sqlite\"]}");
        QTest::newRow("a list, not an object") << QByteArray("[1,\"open\",[]]");
        QTest::newRow("no files") << QByteArray(R"({"format":1,"request":"open"})");
        QTest::newRow("a member too many")
            << QByteArray(R"({"format":1,"request":"open","files":[],"run":"rm"})");
        QTest::newRow("another format")
            << QByteArray(R"({"format":2,"request":"open","files":[]})");
        QTest::newRow("another request")
            << QByteArray(R"({"format":1,"request":"quit","files":[]})");
        QTest::newRow("files not a list")
            << QByteArray(R"({"format":1,"request":"open","files":"/tmp/a.sqlite"})");
        QTest::newRow("a file that is a number")
            << QByteArray(R"({"format":1,"request":"open","files":[7]})");
        QTest::newRow("a relative path")
            << QByteArray(R"({"format":1,"request":"open","files":["a.sqlite"]})");
        QTest::newRow("an empty path")
            << QByteArray(R"({"format":1,"request":"open","files":[""]})");
        QTest::newRow("a path with a null")
            << QByteArray(R"({"format":1,"request":"open","files":["/tmp/a\u0000b"]})");
        QTest::newRow("too long") << QByteArray(R"({"format":1,"request":"open","files":[")") +
                                         QByteArray(70000, 'a') + QByteArray(R"("]})");
        // A search is held to the sender's rules again: the line may come from anyone's code.
        QTest::newRow("a search with files")
            << QByteArray(R"({"format":1,"request":"search","terms":"a","release":"","files":[]})");
        QTest::newRow("a search without a release")
            << QByteArray(R"({"format":1,"request":"search","terms":"a"})");
        QTest::newRow("a search's terms that are a number")
            << QByteArray(R"({"format":1,"request":"search","terms":7,"release":""})");
        QTest::newRow("a search's blank terms")
            << QByteArray(R"({"format":1,"request":"search","terms":" ","release":""})");
        QTest::newRow("a search in a release that is a path")
            << QByteArray(R"({"format":1,"request":"search","terms":"a","release":"../b"})");
        QTest::newRow("a search of another format")
            << QByteArray(R"({"format":2,"request":"search","terms":"a","release":""})");
        // Marks that change how the text around them shows, so a name looks like another.
        QTest::newRow("a search's terms with a right-to-left override")
            << QByteArray(R"({"format":1,"request":"search","terms":"abc\u202efdp","release":""})");
        QTest::newRow("a search's terms with a zero-width space")
            << QByteArray(R"({"format":1,"request":"search","terms":"a\u200bb","release":""})");
        QTest::newRow("a search in a release with a direction isolate")
            << QByteArray(R"({"format":1,"request":"search","terms":"a","release":"\u2066Guide"})");
        QTest::newRow("a search in a release with a byte order mark")
            << QByteArray(R"({"format":1,"request":"search","terms":"a","release":"Gu\ufeffide"})");
        QTest::newRow("a search's terms too long")
            << QByteArray(R"({"format":1,"request":"search","terms":")") + QByteArray(600, 'k') +
                   QByteArray(R"(","release":""})");
    }
    // A rejected line gives an empty optional and also a non-empty reason in problem.
    void onlyWellFormedRequestsAreAccepted() {
        QFETCH(QByteArray, line);
        QString problem;
        QVERIFY(!InstanceRequestFormat::decode(line, &problem));
        QVERIFY(!problem.isEmpty());
    }

    void aSecondStartHandsItsFilesToTheFirst() {
        const QString path = freshSocketPath();
        // The socket has to lie under the user's runtime folder and not elsewhere.
        QVERIFY(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')));
        InstanceChannel first(path);
        // The first start finds no listener, so it takes over the path and its own request is not
        // sent anywhere.
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        QList<InstanceRequest> received;
        first.setHandler([&](const InstanceRequest& request) { received.append(request); });

        const InstanceRequest withFile{{QStringLiteral("/tmp/release.sqlite")}};
        QCOMPARE(startSecond(path, withFile), Outcome::HandedOver);
        // An empty request is still handed over, as a plain second start with no files.
        QCOMPARE(startSecond(path, {}), Outcome::HandedOver);
        // Requests reach the handler in the order the starts sent them.
        QVERIFY(EventWaits::until([&] {
            return received == (QList<InstanceRequest>{withFile, InstanceRequest{}});
        }));
    }

    // Checks that search terms containing quotes, markup and non-ASCII text arrive unchanged, with
    // or without a release.
    void aSecondStartHandsItsSearchToTheFirst() {
        const QString path = freshSocketPath();
        InstanceChannel first(path);
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        QList<InstanceRequest> received;
        first.setHandler([&](const InstanceRequest& request) { received.append(request); });

        // Terms as an editor hands them over: any text, quotes and markup included.
        const InstanceRequest inRelease{
            {}, InstanceSearch{QStringLiteral("key\"frame <b> \u00e9"), QStringLiteral("Guide")}};
        const InstanceRequest anywhere{{}, InstanceSearch{QStringLiteral("keyframe"), {}}};
        QCOMPARE(startSecond(path, inRelease), Outcome::HandedOver);
        QCOMPARE(startSecond(path, anywhere), Outcome::HandedOver);
        QVERIFY(EventWaits::until([&] {
            return received == (QList<InstanceRequest>{inRelease, anywhere});
        }));
    }

    // Requests that arrive before any handler is set are kept back, then delivered in arrival
    // order once setHandler is called.
    void requestsWaitForTheHandler() {
        const QString path = freshSocketPath();
        InstanceChannel first(path);
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        const InstanceRequest a{{QStringLiteral("/tmp/a.sqlite")}};
        const InstanceRequest b{{QStringLiteral("/tmp/b.sqlite")}};
        // The second start counts as HandedOver even though no handler exists yet, so handing over
        // does not wait for the request to be handled.
        QCOMPARE(startSecond(path, a), Outcome::HandedOver);
        QCOMPARE(startSecond(path, b), Outcome::HandedOver);
        QList<InstanceRequest> received;
        first.setHandler([&](const InstanceRequest& request) { received.append(request); });
        QVERIFY(EventWaits::until([&] { return received == (QList<InstanceRequest>{a, b}); }));
    }

    void whatACrashedInstanceLeftIsReplaced_data() {
        QTest::addColumn<bool>("socketFile");
        QTest::newRow("a socket nobody listens on") << true;
        QTest::newRow("a plain file") << false;
    }
    // Whatever was left at the path, a leftover socket file or a plain file, the new instance must
    // still become Listening and serve later starts.
    void whatACrashedInstanceLeftIsReplaced() {
        QFETCH(bool, socketFile);
        const QString path = freshSocketPath();
        if (socketFile) {
            QVERIFY(leaveStaleSocket(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        InstanceChannel first(path);
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        int received = 0;
        first.setHandler([&](const InstanceRequest&) { ++received; });
        QCOMPARE(startSecond(path, {}), Outcome::HandedOver);
        QVERIFY(EventWaits::until([&] { return received == 1; }));
    }

    void aClosedChannelLeavesTheNextStartInCharge() {
        const QString path = freshSocketPath();
        InstanceChannel first(path);
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        // Closing removes the socket file, so the next start finds no file and listens in its
        // turn.
        first.close();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(startSecond(path, {}), Outcome::Listening);
    }

    void aBadRequestIsRefusedLoggedAndForgotten() {
        const QString path = freshSocketPath();
        InstanceChannel first(path);
        // The silent peer below must outlive the test's other requests, however slow the machine.
        first.setRequestTimeout(std::chrono::minutes(1));
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        QList<InstanceRequest> received;
        first.setHandler([&](const InstanceRequest& request) { received.append(request); });

        // A peer that opens the line and says nothing must not hold up the next start.
        QLocalSocket silent;
        silent.connectToServer(path);
        QVERIFY(EventWaits::until([&] { return silent.state() == QLocalSocket::ConnectedState; }));
        // Half of a JSON object with no newline keeps this peer's request unfinished, so its line
        // stays open.
        silent.write(R"({"format":1,)");
        silent.flush();

        // The listener logs on its own thread, so its warnings are collected, not expected.
        WarningLog log;
        // A line that is not JSON gets refused back, and the reason is logged.
        QCOMPARE(sendRaw(path, "open /etc/passwd\n"), QByteArray("refused\n"));
        QVERIFY(EventWaits::until([&] {
            return log.contains(QStringLiteral("not valid: the request is not a JSON object"));
        }));
        // Ten bytes more than the limit, with no newline at all, is refused without waiting for
        // the line to end.
        QCOMPARE(sendRaw(path, QByteArray(InstanceRequestFormat::maximumLineBytes + 10, 'x')),
                 QByteArray("refused\n"));
        QVERIFY(EventWaits::until(
            [&] { return log.contains(QStringLiteral("not valid: the request is longer")); }));

        // The silent peer is still connected at this point, so a well-formed start has to be
        // served alongside it.
        QCOMPARE(startSecond(path, {{QStringLiteral("/tmp/c.sqlite")}}), Outcome::HandedOver);
        QVERIFY(EventWaits::until([&] { return received.size() == 1; }));

        // Dropping the half-sent line produces a warning and no request.
        silent.disconnectFromServer();
        QVERIFY(EventWaits::until(
            [&] { return log.contains(QStringLiteral("ended before its line did")); }));
        // Only the well-formed request ever reached the handler.
        QCOMPARE(received, QList<InstanceRequest>{{{QStringLiteral("/tmp/c.sqlite")}}});
    }

    void peersThatNeverFinishARequestAreCutOff() {
        const QString path = freshSocketPath();
        InstanceChannel first(path);
        // Short enough that the 40 idle peers are cut off well within the 10-second wait below.
        first.setRequestTimeout(std::chrono::milliseconds(300));
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        QList<InstanceRequest> received;
        first.setHandler([&](const InstanceRequest& request) { received.append(request); });
        WarningLog log;

        // Peers that say nothing, or half a request, and then hold the line open.
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 40; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(path);
            QVERIFY(idle.back()->waitForConnected(5000));
            // Odd-numbered peers send half a request and even-numbered ones send nothing, so both
            // kinds of stall are covered.
            if (i % 2 == 1) {
                idle.back()->write(R"({"format":1,)");
                idle.back()->flush();
            }
        }
        QVERIFY(EventWaits::until(
            [&] {
                return std::all_of(idle.cbegin(), idle.cend(), [](const auto& socket) {
                    return socket->state() == QLocalSocket::UnconnectedState;
                });
            },
            10000));
        // The warning gives the timeout in milliseconds, so it has to match the 300 set above.
        QVERIFY(log.contains(QStringLiteral("sent no whole request within 300 ms")));

        // A start that sends its request in time is not cut off.
        QCOMPARE(startSecond(path, {{QStringLiteral("/tmp/d.sqlite")}}), Outcome::HandedOver);
        QVERIFY(EventWaits::until([&] {
            return received == QList<InstanceRequest>{{{QStringLiteral("/tmp/d.sqlite")}}};
        }));
    }

    // A start of another user is refused however well-formed its request; this one's own
    // starts are heard as before. The test runs as one user, so the channel is told that
    // another one is its user.
    void anotherUsersStartIsRefused() {
        const QString path = freshSocketPath();
        InstanceChannel first(path);
        // The channel expects a user id that differs from the one this process runs as, so every
        // real peer here counts as another user.
        first.setPeerUser(PrivateFolder::currentUser() + 4242);
        QCOMPARE(first.claimOrHandOver({}), Outcome::Listening);
        QList<InstanceRequest> received;
        first.setHandler([&](const InstanceRequest& request) { received.append(request); });
        WarningLog log;

        // A well-formed request from the wrong user gets no answer at all, only a closed line.
        QCOMPARE(sendRaw(path, InstanceRequestFormat::encode({{QStringLiteral("/tmp/e.sqlite")}})),
                 QByteArray());
        QVERIFY(EventWaits::until([&] {
            return log.contains(QStringLiteral("refused a connection from another user"));
        }));
        // A start from the wrong user cannot hand over, so it comes back Unavailable rather than
        // HandedOver.
        QCOMPARE(startSecond(path, {{QStringLiteral("/tmp/e.sqlite")}}), Outcome::Unavailable);
        // Runs any queued handler call before checking, so an empty list shows that nothing was
        // delivered.
        QCoreApplication::processEvents();
        QCOMPARE(received, QList<InstanceRequest>());
    }

    void withoutAPrivateRuntimeFolderEachStartRunsAlone() {
        // An empty socket path stands for a missing private runtime folder.
        InstanceChannel channel{QString()};
        // Besides suppressing the warning, ignoreMessage makes the test fail if the warning is
        // never issued.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("runs on its own")));
        QCOMPARE(channel.claimOrHandOver({}), Outcome::Unavailable);
    }
};

LOREBOOK_TEST_MAIN(InstanceChannelTest)
#include "tst_instancechannel.moc"
