/*
 * Qt Test cases for the control and container wrappers around TesselAnimator. Each case drives the
 * animator by hand: a ManualClock is advanced and animTimer_Action is called directly, so every
 * tick lands at a known time. The helpers run ticks, advance the clock or list the queue. The
 * cases check end values, how operations are named, cutting toward zero, when start values are
 * captured, replacement of a running move, shakes, callbacks, and how long a wrapper that the test
 * has let go of stays alive. Each case builds its own clock and widgets, so the cases share no
 * state.
 */
#include "Clock.h"
#include "Errors.h"
#include "TesselAnimatorContainer.h"
#include "TesselAnimatorControl.h"
#include "TesselAnimatorKeyframe.h"
#include "TesselAnimatorOperation.h"
#include "TestMain.h"

using Easings = TesselAnimator::Easings;

namespace {

// Runs ticks 10 ms apart until the animator stops (or is gone), as its timer would.
int runToEnd(ManualClock& clock, const QPointer<TesselAnimator>& animator) {
    int ticks = 0;
    // The QPointer check ends the loop when the animator deletes itself on finishing. The
    // 10,000-tick cap keeps an animator that never stops from hanging the test. The returned count
    // is how many ticks ran.
    while (animator && animator->State() == TesselAnimator::States::Playing && ticks < 10'000) {
        clock.advanceMilliseconds(TesselAnimator::tickMilliseconds);
        animator->animTimer_Action();
        ++ticks;
    }
    return ticks;
}

void tickAfter(ManualClock& clock, TesselAnimator* animator, qint64 milliseconds) {
    // The clock moves first so that the tick reads the new time.
    clock.advanceMilliseconds(milliseconds);
    animator->animTimer_Action();
}

QStringList queuedNames(const TesselAnimator& animator) {
    QStringList names;
    // OperationCount(false) and Operation(i) walk the queue in order. Keyframes show as "|" so
    // that tests can assert where keyframes sit between operations.
    for (qint64 i = 0; i < animator.OperationCount(false); ++i) {
        const auto entry = animator.Operation(i);
        names << (std::dynamic_pointer_cast<TesselAnimatorKeyframe>(entry) ? QStringLiteral("|")
                                                                           : entry->Name);
    }
    return names;
}

// A window with one child to animate.
struct Scene {
    QWidget window;
    // The window is the panel's parent, so the panel is destroyed with the Scene and needs no
    // delete.
    QWidget* panel = new QWidget(&window);

    Scene() {
        window.resize(800, 600);
        panel->setObjectName(QStringLiteral("panel"));
        panel->setGeometry(10, 20, 100, 50);
    }
};

} // namespace

class TesselAnimatorWrappersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moveAndResizeEndExactlyOnTheirValues() {
        ManualClock clock;
        Scene scene;
        const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
        int finished = 0;
        QRect geometryAtFinish;
        // Move is given fractional values and Resize uses the overshooting BackOut easing. The
        // asserts below expect the whole-number end geometry anyway (200.7 gives 200, -30.2 gives
        // -30). They also expect the geometry to be final already inside the complete callback,
        // which fires exactly once.
        wrapper->Move(200.7, -30.2, 250, Easings::QuadOut)
            .Resize(300, 80, 100, Easings::BackOut)
            .OnComplete([&](TesselAnimatorControl& sender) {
                QCOMPARE(&sender, wrapper.get());
                geometryAtFinish = sender.Target()->geometry();
                ++finished;
            })
            .Play(true);
        QCOMPARE(wrapper->State(), TesselAnimator::States::Playing);
        runToEnd(clock, wrapper->animator());
        QCOMPARE(scene.panel->geometry(), QRect(200, -30, 300, 80));
        QCOMPARE(geometryAtFinish, QRect(200, -30, 300, 80));
        QCOMPARE(finished, 1);
        QCOMPARE(wrapper->State(), TesselAnimator::States::Stopped);
    }

    void operationNamesJoinPropertyAndKey() {
        Scene scene;
        const auto control = std::make_shared<TesselAnimatorControl>(scene.panel);
        control->Move(1, 2, 100, Easings::Linear).Resize(3, 4, 100, Easings::Linear);
        // The control names each operation property_objectName, giving "left_panel" for a panel
        // named "panel".
        QCOMPARE(queuedNames(*control->animator()),
                 (QStringList{QStringLiteral("left_panel"), QStringLiteral("top_panel"),
                              QStringLiteral("width_panel"), QStringLiteral("height_panel")}));

        const auto container = std::make_shared<TesselAnimatorContainer>(scene.panel);
        // The container instead keys operations by its numeric ID. That ID must be a whole number
        // from 0 to 9,999,999, so formatting it as qint64 loses nothing.
        QVERIFY(container->ID >= 0 && container->ID <= 9'999'999);
        QCOMPARE(container->ID, std::trunc(container->ID));
        container->Move(1, 2, 100, Easings::Linear);
        const QString key = QString::number(qint64(container->ID));
        QCOMPARE(queuedNames(*container->animator()),
                 (QStringList{QStringLiteral("left_") + key, QStringLiteral("top_") + key}));
    }

    void valuesAreCutTowardZero_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("halfway");
        // 25.8 halfway is 12.9, which becomes 12.
        QTest::newRow("12.9 gives 12") << QStringLiteral("width") << 25.8 << 12;
        // Halfway to -1.0 is -0.5, which becomes 0. That is a cut toward zero: flooring would give
        // -1.
        QTest::newRow("-0.5 gives 0") << QStringLiteral("left") << -1.0 << 0;
        QTest::newRow("-12.9 gives -12") << QStringLiteral("top") << -25.8 << -12;
    }

    void valuesAreCutTowardZero() {
        QFETCH(QString, property);
        QFETCH(double, end);
        QFETCH(int, halfway);
        ManualClock clock;
        QWidget target;
        target.setGeometry(0, 0, 0, 10);
        const auto wrapper = std::make_shared<TesselAnimatorControl>(&target);
        // The start value given here is replaced by the target's own when the operation starts.
        wrapper->AddOperation(std::make_shared<TesselAnimatorOperation>(
            property + QLatin1String("_custom"), 500, end, 100, Easings::Linear));
        wrapper->Play(true);
        // The first tick starts the operation, so its 10 ms do not count. The tick 50 ms later is
        // therefore the halfway point of the 100 ms length, and the value there is half of end,
        // because the start becomes the target's 0.
        tickAfter(clock, wrapper->animator(), 10);
        tickAfter(clock, wrapper->animator(), 50);
        const QRect g = target.geometry();
        const int actual = property == QLatin1String("width")  ? g.width()
                           : property == QLatin1String("left") ? g.x()
                                                               : g.y();
        QCOMPARE(actual, halfway);
        wrapper->Destroy();
    }

    void operationStartsFromWhereTheTargetIsThen() {
        ManualClock clock;
        Scene scene;
        const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
        wrapper->Move(100, 20, 100, Easings::Linear)
            .AddKeyframe(QStringLiteral("moved"), 0)
            .Move(200, 20, 100, Easings::Linear)
            .OnKeyframe([&](const std::shared_ptr<TesselAnimatorKeyframe>& keyframe) {
                QCOMPARE(keyframe->Name, QStringLiteral("moved"));
                QCOMPARE(scene.panel->x(), 100);
                // Someone else moves the panel while the animation waits at the keyframe.
                scene.panel->move(150, 20);
            })
            .Play(true);
        // The trace runs as follows. The 10 ms tick starts the first move. After 100 ms the move
        // ends at x 100 and the keyframe callback moves the panel to 150. The next 10 ms tick lets
        // the zero-length keyframe pass and starts the second move from 150. After 50 ms the panel
        // is halfway from 150 to 200, which is 175.
        tickAfter(clock, wrapper->animator(), 10);
        tickAfter(clock, wrapper->animator(), 100);
        tickAfter(clock, wrapper->animator(), 10);
        tickAfter(clock, wrapper->animator(), 50);
        QCOMPARE(scene.panel->x(), 175);
        wrapper->Destroy();
    }

    void secondMoveReplacesTheFirstAndTakesItsFullTime() {
        ManualClock clock;
        Scene scene;
        scene.panel->move(0, 0);
        const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
        wrapper->Move(100, 0, 100, Easings::Linear).Play(true);
        tickAfter(clock, wrapper->animator(), 10);
        tickAfter(clock, wrapper->animator(), 50);
        QCOMPARE(scene.panel->x(), 50);

        // The new Move replaces the running left and top operations instead of queuing behind
        // them, so the count stays at 2. The replacement keeps its full 200 ms.
        wrapper->Move(0, 0, 200, Easings::Linear);
        QCOMPARE(wrapper->animator()->OperationCount(false), 2);
        const auto left =
            std::dynamic_pointer_cast<TesselAnimatorOperation>(wrapper->animator()->Operation(0));
        QCOMPARE(left->Length(), 200);
        // The new move captures x 50 when it starts. After 100 of its 200 ms it is halfway from 50
        // to 0, which is 25.
        tickAfter(clock, wrapper->animator(), 10);
        tickAfter(clock, wrapper->animator(), 100);
        QCOMPARE(scene.panel->x(), 25);
        wrapper->Destroy();
    }

    void shakeGoesOutAndBackWithKeyframesBetween() {
        ManualClock clock;
        Scene scene;
        scene.panel->move(100, 40);
        const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
        QList<QPoint> stops;
        // Shake queues four legs with a keyframe between each pair, each leg 100 ms long. From x
        // 100 the legs go to +10, -10 and +10, then back to the start. The three keyframe
        // callbacks record the first three stops and the complete callback records the last.
        wrapper->Shake(2, 10, 0, 300, Easings::Linear)
            .OnKeyframe([&](const auto&) { stops << scene.panel->pos(); })
            .OnComplete([&](TesselAnimatorControl&) { stops << scene.panel->pos(); });
        QCOMPARE(queuedNames(*wrapper->animator()),
                 (QStringList{
                     QStringLiteral("left_panel"), QStringLiteral("top_panel"), QStringLiteral("|"),
                     QStringLiteral("left_panel"), QStringLiteral("top_panel"), QStringLiteral("|"),
                     QStringLiteral("left_panel"), QStringLiteral("top_panel"), QStringLiteral("|"),
                     QStringLiteral("left_panel"), QStringLiteral("top_panel")}));
        for (qint64 i = 0; i < wrapper->animator()->OperationCount(false); ++i) {
            if (const auto operation = std::dynamic_pointer_cast<TesselAnimatorOperation>(
                    wrapper->animator()->Operation(i)))
                QCOMPARE(operation->Length(), 100);
        }
        wrapper->Play(true);
        runToEnd(clock, wrapper->animator());
        QCOMPARE(stops, (QList<QPoint>{{110, 40}, {90, 40}, {110, 40}, {100, 40}}));
    }

    void shakeRefusesNegativeTimes() {
        Scene scene;
        const auto wrapper = std::make_shared<TesselAnimatorContainer>(scene.panel);
        // The call must throw before it queues anything, so a refused shake leaves the queue
        // empty.
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError,
                                 wrapper->Shake(-1, 10, 0, 300, Easings::Linear));
        QCOMPARE(wrapper->animator()->OperationCount(false), 0);
    }

    void completeRunsOncePerEmptiedQueueButNotAfterATrailingKeyframe() {
        ManualClock clock;
        Scene scene;
        const auto wrapper = std::make_shared<TesselAnimatorContainer>(scene.panel);
        int finished = 0;
        wrapper->OnComplete([&](TesselAnimatorContainer&) { ++finished; });
        wrapper->Move(50, 50, 100, Easings::Linear).Resize(10, 10, 50, Easings::Linear).Play(true);
        runToEnd(clock, wrapper->animator());
        // Move and Resize together empty the queue once, so complete fires once, not once per
        // operation.
        QCOMPARE(finished, 1);

        wrapper->Move(0, 0, 100, Easings::Linear).Play(true);
        runToEnd(clock, wrapper->animator());
        QCOMPARE(finished, 2);

        // When the run ends on a keyframe, the queue still reaches the end values. The complete
        // callback does not fire for such a run, so the count stays at 2.
        wrapper->Move(30, 30, 100, Easings::Linear).AddKeyframe(0).Play(true);
        runToEnd(clock, wrapper->animator());
        QCOMPARE(scene.panel->pos(), QPoint(30, 30));
        QCOMPARE(finished, 2);
    }

    void progressIsForwardedWithTheValue() {
        ManualClock clock;
        Scene scene;
        scene.panel->move(0, 0);
        const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
        QStringList reports;
        wrapper->Move(40, 0, 100, Easings::Linear)
            .OnProgress([&](TesselAnimatorControl& sender, const auto& operation, double value) {
                QCOMPARE(&sender, wrapper.get());
                // The value passed to the callback is the property value, not a fraction of the
                // run. Only the left operation is recorded, and with Linear easing over 0 to 40 it
                // passes 0, 20 and 40 on 10 ms ticks.
                if (operation->Name.startsWith(u"left"))
                    reports << QString::number(value);
            })
            .Play(true);
        runToEnd(clock, wrapper->animator());
        QCOMPARE(reports.first(), QStringLiteral("0"));
        QCOMPARE(reports.last(), QStringLiteral("40"));
        QVERIFY(reports.contains(QStringLiteral("20")));
    }

    void droppedWrapperFinishesAndIsReleasedAfterItsCallback() {
        ManualClock clock;
        Scene scene;
        std::weak_ptr<TesselAnimatorControl> watch;
        QPointer<TesselAnimator> animator;
        bool aliveInCallback = false;
        {
            const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
            watch = wrapper;
            animator = wrapper->animator();
            wrapper->Move(300, 200, 100, Easings::CubicInOut)
                .OnComplete([&](TesselAnimatorControl&) { aliveInCallback = !watch.expired(); })
                .Play(true);
        }
        QVERIFY(!watch.expired());
        runToEnd(clock, animator);
        // The wrapper is still alive inside its complete callback. It is released only after the
        // callback, and its animator QObject is deleted with it.
        QVERIFY(aliveInCallback);
        QVERIFY(watch.expired());
        QVERIFY(animator.isNull());
        QCOMPARE(scene.panel->pos(), QPoint(300, 200));
    }

    void droppedWrapperEndingOnAKeyframeIsReleasedToo() {
        ManualClock clock;
        Scene scene;
        std::weak_ptr<TesselAnimatorContainer> watch;
        QPointer<TesselAnimator> animator;
        int finished = 0;
        {
            const auto wrapper = std::make_shared<TesselAnimatorContainer>(scene.panel);
            watch = wrapper;
            animator = wrapper->animator();
            wrapper->Move(30, 30, 100, Easings::Linear)
                .AddKeyframe(QStringLiteral("settle"), 200)
                .OnComplete([&](TesselAnimatorContainer&) { ++finished; })
                .Play(true);
        }
        runToEnd(clock, animator);
        // Ending on a keyframe does not fire complete, but the dropped wrapper is released all the
        // same.
        QCOMPARE(finished, 0);
        QVERIFY(watch.expired());
        QCOMPARE(scene.panel->pos(), QPoint(30, 30));
    }

    void finishCallbackMayChainAnotherRunOfADroppedWrapper() {
        ManualClock clock;
        Scene scene;
        std::weak_ptr<TesselAnimatorControl> watch;
        QPointer<TesselAnimator> animator;
        int finished = 0;
        {
            const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
            watch = wrapper;
            animator = wrapper->animator();
            wrapper->Move(30, 30, 100, Easings::Linear)
                .OnComplete([&](TesselAnimatorControl& sender) {
                    // Queuing and playing again from inside complete keeps the dropped wrapper
                    // alive for a second run. The guard stops a third run. Release then follows
                    // that second finish.
                    if (++finished == 1)
                        sender.Move(60, 60, 100, Easings::Linear).Play(true);
                })
                .Play(true);
        }
        runToEnd(clock, animator);
        QCOMPARE(finished, 2);
        QCOMPARE(scene.panel->pos(), QPoint(60, 60));
        QVERIFY(watch.expired());
    }

    void playWithoutAutoDestroyHoldsOnUntilDestroy() {
        ManualClock clock;
        Scene scene;
        std::weak_ptr<TesselAnimatorContainer> watch;
        QPointer<TesselAnimator> animator;
        {
            const auto wrapper = std::make_shared<TesselAnimatorContainer>(scene.panel);
            watch = wrapper;
            animator = wrapper->animator();
            // Play(false) gives no self-release. The wrapper outlives both the scope and the end
            // of the run until Destroy is called.
            wrapper->Move(5, 5, 50, Easings::Linear).Play(false);
        }
        runToEnd(clock, animator);
        QVERIFY(!watch.expired());
        watch.lock()->Destroy();
        QVERIFY(watch.expired());
    }

    void stopAndNextKeyframeJumpToEndValues() {
        ManualClock clock;
        Scene scene;
        scene.panel->move(0, 0);
        const auto wrapper = std::make_shared<TesselAnimatorControl>(scene.panel);
        wrapper->Move(100, 0, 1000, Easings::Linear)
            .AddKeyframe(0)
            .Move(200, 0, 1000, Easings::Linear)
            .Play(true);
        tickAfter(clock, wrapper->animator(), 10);
        // NextKeyframe makes the next tick put the 1000 ms move straight at its end value of 100.
        // The tick after that still shows 100.
        wrapper->NextKeyframe();
        tickAfter(clock, wrapper->animator(), 10);
        QCOMPARE(scene.panel->x(), 100);
        tickAfter(clock, wrapper->animator(), 10);
        QCOMPARE(scene.panel->x(), 100);
        // Stop makes the next tick finish the second move at its end value of 200 and leaves the
        // state at Stopped.
        wrapper->Stop();
        tickAfter(clock, wrapper->animator(), 10);
        QCOMPARE(scene.panel->x(), 200);
        QCOMPARE(wrapper->State(), TesselAnimator::States::Stopped);
    }

    void droppedWrapperGoesWithItsTarget() {
        ManualClock clock;
        // The target has no parent, so deleting it is the only thing that ends it.
        auto* target = new QWidget;
        std::weak_ptr<TesselAnimatorControl> watch;
        QPointer<TesselAnimator> animator;
        {
            const auto wrapper = std::make_shared<TesselAnimatorControl>(target);
            watch = wrapper;
            animator = wrapper->animator();
            wrapper->Move(50, 50, 100, Easings::Linear).Play(true);
        }
        tickAfter(clock, animator, 10);
        QVERIFY(!watch.expired());
        // While playing, the dropped wrapper is tied to its target. Deleting the target releases
        // the wrapper and its animator at once.
        delete target;
        QVERIFY(watch.expired());
        QVERIFY(animator.isNull());
    }

    void targetThatGoesAwayEndsNothingButTheDrawing() {
        ManualClock clock;
        auto* target = new QWidget;
        const auto wrapper = std::make_shared<TesselAnimatorControl>(target);
        int finished = 0;
        wrapper->Move(50, 50, 100, Easings::Linear)
            .OnComplete([&](TesselAnimatorControl&) { ++finished; })
            .Play(true);
        tickAfter(clock, wrapper->animator(), 10);
        delete target;
        // The run goes on after the target is deleted and still fires complete exactly once.
        // Afterwards Target() reports no target.
        runToEnd(clock, wrapper->animator());
        QCOMPARE(finished, 1);
        QVERIFY(!wrapper->Target());

        // Without a target there is nothing to move or resize.
        wrapper->Move(1, 1, 10, Easings::Linear).Resize(1, 1, 10, Easings::Linear);
        // These arguments are valid, so nothing is thrown. With no target, the call simply queues
        // nothing, just like Move and Resize.
        wrapper->Shake(2, 1, 1, 10, Easings::Linear);
        QCOMPARE(wrapper->animator()->OperationCount(false), 0);
    }
};

LOREBOOK_TEST_MAIN(TesselAnimatorWrappersTest)
#include "tst_tesselanimatorwrappers.moc"
