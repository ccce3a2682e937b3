#include "Clock.h"
#include "DeferredCalls.h"
#include "System.h"
#include "TestMain.h"

#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QThread>

#include <memory>

class PlatformTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 0 would read as "not started" to the animator and the renderer.
    void theClockNeverReadsZero() {
        QVERIFY(Clock::readingAfter(0) > 0);
        QCOMPARE(Clock::readingAfter(250) - Clock::readingAfter(0), 250);
        const qint64 now = Clock::microseconds();
        QVERIFY(now > 0);
        QVERIFY(Clock::microseconds() >= now);
    }

    void deferredCallRunsOnlyWhenDue() {
        ManualClock clock;
        QObject target;
        int runs = 0;
        DeferredCalls::schedule(&target, "refresh", 750, [&] { ++runs; });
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
        QTRY_VERIFY(done);
        QCOMPARE(ranOn, QThread::currentThread());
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
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), hostile);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), hostile);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    }

    void displaysListThePrimaryFirst() {
        const QList<QRect> areas = System::instance().displayAreas();
        QVERIFY(!areas.isEmpty());
        QVERIFY(areas.first().isValid());
    }
};

LOREBOOK_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
