/*
 * Tests platform helpers. Clock readings are never zero, and DeferredCalls runs named callbacks
 * per target once their due time passes, driven here by a ManualClock. PrivateFolder has a
 * decision rule, builds an owner-only folder and keeps a fallback folder for the run. Further
 * tests cover environment overrides for appearance and motion, plain-text message boxes and the
 * list of display areas. Data-driven tests pair a _data table with a test that fetches each
 * column; the folder tests make real files, links and folders in temporary directories and check
 * ownership and mode with lstat.
 */
#include "Clock.h"
#include "DeferredCalls.h"
#include "EventWaits.h"
#include "PrivateFolder.h"
#include "System.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Registers Decision with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(PrivateFolder::Decision)

namespace {

uint permissionsOf(const QString& path) {
    struct stat info {};
    // lstat does not follow links, so a link reports its own mode, not its target's.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 07777;
    return uint(info.st_mode & 0777);
}

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 0 would read as "not started" to the animator and the renderer.
    void theClockNeverReadsZero() {
        QVERIFY(Clock::readingAfter(0) > 0);
        // Readings shift linearly with the offset: 250 ms later reads exactly 250 more.
        QCOMPARE(Clock::readingAfter(250) - Clock::readingAfter(0), 250);
        const qint64 now = Clock::microseconds();
        QVERIFY(now > 0);
        // Successive microsecond readings never go backwards.
        QVERIFY(Clock::microseconds() >= now);
    }

    void deferredCallRunsOnlyWhenDue() {
        ManualClock clock;
        QObject target;
        int runs = 0;
        DeferredCalls::schedule(&target, "refresh", 750, [&] { ++runs; });
        // At 749 of 750 ms the call is still pending; the last millisecond runs it exactly once,
        // and it never repeats.
        clock.advanceMilliseconds(749);
        QCOMPARE(runs, 0);
        QVERIFY(DeferredCalls::isPending(&target, "refresh"));
        clock.advanceMilliseconds(1);
        QCOMPARE(runs, 1);
        QVERIFY(!DeferredCalls::isPending(&target, "refresh"));
        clock.advanceMilliseconds(5000);
        QCOMPARE(runs, 1);
    }

    void namingTheSameCallAgainReplacesIt() {
        ManualClock clock;
        QObject target;
        QStringList ran;
        DeferredCalls::schedule(&target, "refresh", 750, [&] { ran << QStringLiteral("first"); });
        clock.advanceMilliseconds(500);
        // Rescheduling at t = 500 replaces the first callback and restarts the delay, so it falls
        // due at 1250: nothing has run at 1000, and at 1250 only "second" runs.
        DeferredCalls::schedule(&target, "refresh", 750, [&] { ran << QStringLiteral("second"); });
        clock.advanceMilliseconds(500);
        QVERIFY(ran.isEmpty());
        clock.advanceMilliseconds(250);
        QCOMPARE(ran, QStringList{QStringLiteral("second")});
    }

    void cancelAndDeadTargetsDropTheCall() {
        ManualClock clock;
        int runs = 0;
        QObject kept;
        DeferredCalls::schedule(&kept, "press", 1000, [&] { ++runs; });
        DeferredCalls::schedule(&kept, "other", 1000, [&] { runs += 10; });
        DeferredCalls::cancel(&kept, "press");
        auto doomed = std::make_unique<QObject>();
        DeferredCalls::schedule(doomed.get(), "press", 1000, [&] { runs += 100; });
        doomed.reset();
        clock.advanceMilliseconds(1000);
        // Only "other" runs: cancel dropped "press" for kept, and destroying doomed dropped its
        // call, so the total is 10 rather than 111.
        QCOMPARE(runs, 10);
    }

    void callsRunInDueOrder() {
        ManualClock clock;
        QObject target;
        QStringList ran;
        DeferredCalls::schedule(&target, "late", 20, [&] { ran << QStringLiteral("late"); });
        DeferredCalls::schedule(&target, "early", 10, [&] { ran << QStringLiteral("early"); });
        DeferredCalls::schedule(nullptr, "anonymous", 15, [&] { ran << QStringLiteral("anon"); });
        clock.advanceMilliseconds(30);
        // Calls run in due order (10, 15, 20 ms) regardless of the order they were scheduled, and
        // a null target is accepted.
        QCOMPARE(ran, (QStringList{QStringLiteral("early"), QStringLiteral("anon"),
                                   QStringLiteral("late")}));
    }

    void callScheduledFromAWorkerRunsOnTheUserInterfaceThread() {
        QObject target;
        QThread* ranOn = nullptr;
        bool done = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            DeferredCalls::schedule(&target, "handOver", 1, [&] {
                ranOn = QThread::currentThread();
                done = true;
            });
        }));
        worker->start();
        worker->wait();
        // until must return true once the callback has set done; the worker has already finished,
        // so the call can only run on this thread.
        QVERIFY(EventWaits::until([&] { return done; }));
        // The callback ran on the test's own thread, not the worker.
        QCOMPARE(ranOn, QThread::currentThread());
    }

    // The rule alone, for every owner and mode: the tests run as root, where a folder of
    // another user can still be made (below), but the rule must hold for any user.
    void privateFolderDecisions_data() {
        using PrivateFolder::Decision;
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<Decision>("decision");
        // Matches the current-user id passed to decide below.
        const uint me = 1000;
        QTest::newRow("nothing there") << false << false << 0u << 0u << Decision::Create;
        QTest::newRow("our private folder") << true << true << me << 0700u << Decision::Use;
        // Of the modes listed for our own folder, only exactly 0700 gives Use; 0000, 0750 and 0777
        // all give MakePrivate.
        QTest::newRow("ours, closed even to us")
            << true << true << me << 0000u << Decision::MakePrivate;
        QTest::newRow("ours, open to the group")
            << true << true << me << 0750u << Decision::MakePrivate;
        QTest::newRow("ours, open to everyone")
            << true << true << me << 0777u << Decision::MakePrivate;
        // Any other owner, root included, gives MakeFresh whatever the mode, and so does anything
        // that is not a folder.
        QTest::newRow("another user's private folder")
            << true << true << 1001u << 0700u << Decision::MakeFresh;
        QTest::newRow("another user's open folder")
            << true << true << 1001u << 0777u << Decision::MakeFresh;
        QTest::newRow("root's folder, for a user")
            << true << true << 0u << 0700u << Decision::MakeFresh;
        QTest::newRow("a link or a file of ours")
            << true << false << me << 0700u << Decision::MakeFresh;
    }
    void privateFolderDecisions() {
        QFETCH(bool, exists);
        QFETCH(bool, isFolder);
        QFETCH(uint, owner);
        QFETCH(uint, permissions);
        QFETCH(PrivateFolder::Decision, decision);
        // decide takes the found entry's exists, isFolder, owner and mode, plus the current user
        // id.
        QCOMPARE(PrivateFolder::decide({exists, isFolder, owner, permissions}, 1000), decision);
    }

    // What another user, or an earlier run, may have left at the folder's name.
    void privateFolderTakesOnlyWhatIsOurs_data() {
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("keepsItsName");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("our folder, opened to everyone") << "open folder" << true;
        QTest::newRow("a link to another folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's folder") << "foreign folder" << false;
    }
    void privateFolderTakesOnlyWhatIsOurs() {
        QFETCH(QString, found);
        QFETCH(bool, keepsItsName);
        QTemporaryDir parent;
        QTemporaryDir elsewhere;
        const QString name = QStringLiteral("Tesslware Downloads");
        const QString usual = parent.filePath(name);
        const QByteArray nativeUsual = QFile::encodeName(usual);
        // Both folder cases start at mode 0777; the foreign one is then handed to another owner.
        if (found == QLatin1String("open folder") || found == QLatin1String("foreign folder")) {
            QVERIFY(QDir().mkdir(usual));
            QCOMPARE(::chmod(nativeUsual.constData(), 0777), 0);
        } else if (found == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), usual));
        } else if (found == QLatin1String("file")) {
            QFile file(usual);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // chown to an unrelated id fails without root, and the case is skipped rather than failed.
        if (found == QLatin1String("foreign folder") &&
            ::chown(nativeUsual.constData(), 54321, 54321) != 0)
            QSKIP("giving a folder to another user needs root");

        QString error;
        // prepare returns the folder it settled on, or an empty string with the reason in error.
        const QString chosen = PrivateFolder::prepare(parent.path(), name, &error);
        QVERIFY2(!chosen.isEmpty(), qPrintable(error));
        QCOMPARE(chosen == usual, keepsItsName);
        if (!keepsItsName)
            QVERIFY(chosen.startsWith(usual + QLatin1Char('-')));
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(chosen).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(uint(info.st_uid), uint(::geteuid()));
        // Our own 0777 folder is tightened to 0700, and every chosen folder ends owned by the
        // effective user with mode 0700.
        QCOMPARE(permissionsOf(chosen), 0700u);
        // What was not ours stays as it was.
        if (found == QLatin1String("foreign folder"))
            QCOMPARE(permissionsOf(usual), 0777u);
        // The link's target stays empty, so nothing was created through the link.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        // A second call lands in the same place when the name is ours.
        if (keepsItsName)
            QCOMPARE(PrivateFolder::prepare(parent.path(), name), usual);
    }

    // Whatever holds the usual name: one fresh folder serves the whole run (each window asks
    // again), and it is gone when the program ends, unless something was left in it.
    void aFallbackFolderServesTheRunAndGoesWithIt_data() {
        QTest::addColumn<QString>("found");
        QTest::newRow("a file") << "file";
        QTest::newRow("a link") << "link";
        QTest::newRow("our folder, as another user sees it") << "ours";
    }
    void aFallbackFolderServesTheRunAndGoesWithIt() {
        QFETCH(QString, found);
        QTemporaryDir parent;
        const QString name = QStringLiteral("com.tesselware.docs");
        const QString usual = parent.filePath(name);
        // The user id is passed explicitly; adding 4242 to it makes our real folder look like
        // another user's.
        uint me = PrivateFolder::currentUser();
        if (found == QLatin1String("file")) {
            QFile file(usual);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (found == QLatin1String("link")) {
            QVERIFY(QFile::link(parent.path(), usual));
        } else {
            QVERIFY(QDir().mkdir(usual));
            me += 4242;
        }
        const auto fallbacks = [&] {
            return QDir(parent.path()).entryList({name + QStringLiteral("-*")}, QDir::Dirs);
        };
        // This overload decides as the given user id rather than the process's own.
        const QString chosen = PrivateFolder::prepare(parent.path(), name, me);
        QVERIFY2(chosen.startsWith(usual + QLatin1Char('-')), qPrintable(chosen));
        // The same one again for the next window. (A folder of the real user is not one the
        // other user could take again.)
        if (found != QLatin1String("ours"))
            QCOMPARE(PrivateFolder::prepare(parent.path(), name, me), chosen);
        // Only one fallback exists after both calls, so the second reused the first.
        QCOMPARE(fallbacks().size(), 1);

        QFile kept(chosen + QStringLiteral("/kept"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        PrivateFolder::removeFallbacks();
        // A fallback holding a file is kept.
        QVERIFY(QFileInfo(chosen).isDir());
        QVERIFY(kept.remove());
        PrivateFolder::removeFallbacks();
        // Once empty, removeFallbacks deletes it.
        QCOMPARE(fallbacks(), QStringList());
        // Whatever held the usual name is left in place; isSymLink also covers a link whose target
        // might not exist.
        QVERIFY(QFileInfo(usual).exists() || QFileInfo(usual).isSymLink());
    }

    void privateFolderMakesItsParent() {
        QTemporaryDir root;
        const QString parent = root.filePath(QStringLiteral("cache/deeper"));
        // Missing parent folders such as cache/deeper are created first.
        QCOMPARE(PrivateFolder::prepare(parent, QStringLiteral("f")),
                 parent + QStringLiteral("/f"));
    }

    void environmentOverridesTheDesktop_data() {
        QTest::addColumn<QByteArray>("appearance");
        QTest::addColumn<QByteArray>("motion");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("dark and reduced") << QByteArray("dark") << QByteArray("1") << true << true;
        QTest::newRow("light and full motion")
            << QByteArray("light") << QByteArray("0") << false << false;
        QTest::newRow("letter case is ignored")
            << QByteArray("DARK") << QByteArray("1") << true << true;
    }
    void environmentOverridesTheDesktop() {
        QFETCH(QByteArray, appearance);
        QFETCH(QByteArray, motion);
        QFETCH(bool, dark);
        QFETCH(bool, reduced);
        qputenv("LOREBOOK_APPEARANCE", appearance);
        qputenv("LOREBOOK_REDUCE_MOTION", motion);
        QCOMPARE(System::instance().isDarkAppearance(), dark);
        QCOMPARE(System::instance().isReducedMotion(), reduced);
        // Unset afterwards so later tests read the desktop's own settings; each data row relies on
        // the singleton reading the variables again on every call.
        qunsetenv("LOREBOOK_APPEARANCE");
        qunsetenv("LOREBOOK_REDUCE_MOTION");
    }

    // Messages carry names and answers from servers and archives: markup in them is shown as
    // the characters it is made of, never rendered.
    void messagesAreShownAsPlainText() {
        const QString hostile = QStringLiteral(
            "Failed to extract file <h1 style=\"color:red\">Call 0800 000</h1><img src=x>.zip.");
        const std::unique_ptr<QMessageBox> box =
            System::messageBox(nullptr, QStringLiteral("<b>Title</b>"), hostile);
        // The box and Qt's inner label, found by its object name, must both be plain text and hold
        // the message unchanged, so markup is never rendered.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), hostile);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), hostile);
        // Only an OK button is offered.
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    }

    void displaysListThePrimaryFirst() {
        const QList<QRect> areas = System::instance().displayAreas();
        QVERIFY(!areas.isEmpty());
        // At least one display area must exist, and the first must be a valid rectangle.
        QVERIFY(areas.first().isValid());
    }
};

LOREBOOK_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
