/*
 * Exercises a queue of tweening operations in which keyframes split the queue into groups that run
 * one after another, while the operations inside a group run side by side. Most tests drive time
 * by hand: they advance the ManualClock and call animTimer_Action for exactly one tick. An
 * EventLog connected to the four signals records start, progress, complete and keyframe events in
 * the order they fire, and the tests compare those lines with the expected ones. The easing curves
 * are checked on their own through ease() at five points. Other tests cover replacement by name,
 * cancelling, Stop's fast-forward, handlers that throw or delete the animator, the global tick
 * over every playing animator and the real timer.
 */
#include "Clock.h"
#include "CoreTestMain.h"
#include "Errors.h"
#include "TesselAnimator.h"
#include "TesselAnimatorKeyframe.h"
#include "TesselAnimatorOperation.h"

#include <QSignalSpy>

#include <array>
#include <stdexcept>

using Easings = TesselAnimator::Easings;
using Values = std::array<double, 5>;
// These are declared as metatypes so that QTest data columns can carry them through QFETCH.
Q_DECLARE_METATYPE(Easings)
Q_DECLARE_METATYPE(Values)

namespace {

// Constructing the operation is where an unknown easing is refused, so calling this helper can
// throw.
std::shared_ptr<TesselAnimatorOperation> operation(const char* name, double start, double end,
                                                   qint64 length,
                                                   Easings easing = Easings::Linear) {
    return std::make_shared<TesselAnimatorOperation>(QString::fromLatin1(name), start, end, length,
                                                     easing);
}

// A wait time of 0 lets the next group start in the same tick that passes the keyframe.
std::shared_ptr<TesselAnimatorKeyframe> keyframe(const char* name, qint64 waitTime = 0) {
    return std::make_shared<TesselAnimatorKeyframe>(QString::fromLatin1(name), waitTime);
}

// Writes every signal of an animator as one line of text, in the order they came.
struct EventLog {
    QStringList lines;

    explicit EventLog(TesselAnimator& animator) {
        // The animator is the context of each connection, so Qt drops the connections when the
        // animator is destroyed; each lambda appends to lines through this.
        QObject::connect(&animator, &TesselAnimator::AnimationStart, &animator,
                         [this](const auto& op) { lines << QLatin1String("start ") + op->Name; });
        QObject::connect(
            &animator, &TesselAnimator::AnimationProgress, &animator,
            [this](const auto& op, double percent, double value) {
                // QString::arg(double) uses the shortest 'g' form, so whole values print as 0, 50
                // or 100 with no decimals, which the expected lines rely on.
                lines << QStringLiteral("progress %1 %2% %3").arg(op->Name).arg(percent).arg(value);
            });
        QObject::connect(
            &animator, &TesselAnimator::AnimationComplete, &animator,
            [this](const auto& op) { lines << QLatin1String("complete ") + op->Name; });
        QObject::connect(&animator, &TesselAnimator::AtKeyframe, &animator,
                         [this](const auto& key) { lines << QLatin1String("key ") + key->Name; });
    }

    // The lines logged since the last call.
    QStringList take() { return std::exchange(lines, {}); }
};

QStringList lines(std::initializer_list<const char*> texts) {
    QStringList result;
    for (const char* text : texts)
        result << QString::fromLatin1(text);
    return result;
}

// Moves the injected clock on and runs one tick, as the timer would.
void tickAfter(ManualClock& clock, TesselAnimator& animator, qint64 milliseconds) {
    // The clock moves first, so the tick sees the new time.
    clock.advanceMilliseconds(milliseconds);
    animator.animTimer_Action();
}

} // namespace

class TesselAnimatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void easingsFollowTheirCurves_data() {
        QTest::addColumn<Easings>("easing");
        QTest::addColumn<Values>("expected");
        // Values at t = 0, 0.25, 0.5, 0.75 and 1 from 10 to 30, worked out independently.
        const auto row = [](Easings easing, const char* name, Values expected) {
            QTest::newRow(name) << easing << expected;
        };
        // Worked check: QuadIn at t = 0.25 gives 10 + 20 × 0.0625 = 11.25, and CubicOut gives 10 +
        // 20 × (1 − 0.75³) = 21.5625.
        row(TesselAnimator::Easings::Linear, "Linear", {10, 15.0, 20.0, 25.0, 30});
        row(TesselAnimator::Easings::QuadIn, "QuadIn", {10, 11.25, 15.0, 21.25, 30});
        row(TesselAnimator::Easings::QuadOut, "QuadOut", {10, 18.75, 25.0, 28.75, 30});
        row(TesselAnimator::Easings::QuadInOut, "QuadInOut", {10.0, 12.5, 20.0, 27.5, 30.0});
        row(TesselAnimator::Easings::CubicIn, "CubicIn", {10, 10.3125, 12.5, 18.4375, 30});
        row(TesselAnimator::Easings::CubicOut, "CubicOut", {10, 21.5625, 27.5, 29.6875, 30});
        row(TesselAnimator::Easings::CubicInOut, "CubicInOut", {10.0, 11.25, 20.0, 28.75, 30.0});
        row(TesselAnimator::Easings::QuartIn, "QuartIn", {10, 10.078125, 11.25, 16.328125, 30});
        row(TesselAnimator::Easings::QuartOut, "QuartOut", {10, 23.671875, 28.75, 29.921875, 30});
        row(TesselAnimator::Easings::QuartInOut, "QuartInOut", {10.0, 10.625, 20.0, 29.375, 30.0});
        row(TesselAnimator::Easings::QuintIn, "QuintIn",
            {10, 10.01953125, 10.625, 14.74609375, 30});
        row(TesselAnimator::Easings::QuintOut, "QuintOut",
            {10, 25.25390625, 29.375, 29.98046875, 30});
        row(TesselAnimator::Easings::QuintInOut, "QuintInOut",
            {10.0, 10.3125, 20.0, 29.6875, 30.0});
        row(TesselAnimator::Easings::SineIn, "SineIn",
            {10.0, 11.522409349774264, 15.85786437626905, 22.346331352698204, 30.0});
        row(TesselAnimator::Easings::SineOut, "SineOut",
            {10.0, 17.653668647301796, 24.14213562373095, 28.477590650225736, 30.0});
        row(TesselAnimator::Easings::SineInOut, "SineInOut",
            {10.0, 12.928932188134524, 20.0, 27.071067811865476, 30.0});
        // ExpoIn uses 2^(10(t − 1)), which is 2^−10 at t = 0. It therefore starts at 10 + 20/1024
        // = 10.01953125 instead of 10; ExpoOut mirrors this and ends short of 30.
        row(TesselAnimator::Easings::ExpoIn, "ExpoIn",
            {10.01953125, 10.110485434560399, 10.625, 13.535533905932738, 30});
        row(TesselAnimator::Easings::ExpoOut, "ExpoOut",
            {10, 26.464466094067262, 29.375, 29.8895145654396, 29.98046875});
        row(TesselAnimator::Easings::ExpoInOut, "ExpoInOut",
            {10.009765625, 10.3125, 20.0, 29.6875, 29.990234375});
        row(TesselAnimator::Easings::CircIn, "CircIn",
            {10.0, 10.635083268962916, 12.679491924311229, 16.771243444677047, 30.0});
        row(TesselAnimator::Easings::CircOut, "CircOut",
            {10.0, 23.228756555322953, 27.32050807568877, 29.364916731037084, 30.0});
        row(TesselAnimator::Easings::CircInOut, "CircInOut",
            {10.0, 11.339745962155614, 20.0, 28.660254037844386, 30.0});
        // The elastic, back and bounce rows leave the 10..30 range or miss an end (BackOut peaks
        // near 31.75, and BounceIn starts above 10), so a value from ease() need not lie between
        // start and end.
        row(TesselAnimator::Easings::ElasticIn, "ElasticIn",
            {10.0, 9.973495587493641, 9.94694248211904, 9.920369880285863, 30});
        row(TesselAnimator::Easings::ElasticOut, "ElasticOut",
            {10, 30.07963011971414, 30.053057517880962, 30.026504412506362, 30.0});
        row(TesselAnimator::Easings::ElasticInOut, "ElasticInOut",
            {10.0, 9.973471241059519, 20.0, 30.02652875894048, 30.0});
        row(TesselAnimator::Easings::BackIn, "BackIn",
            {10.0, 8.71726875, 8.246049999999999, 13.651806249999998, 29.999999999999996});
        row(TesselAnimator::Easings::BackOut, "BackOut",
            {10.000000000000004, 26.34819375, 31.75395, 31.28273125, 30.0});
        row(TesselAnimator::Easings::BackInOut, "BackInOut",
            {10.0, 9.123025, 20.0, 30.876975, 30.0});
        row(TesselAnimator::Easings::BounceIn, "BounceIn",
            {10.0469639875, 10.548561487499999, 14.688249550000002, 20.546875, 30.0});
        row(TesselAnimator::Easings::BounceOut, "BounceOut",
            {10.0, 19.453125, 25.311750449999998, 29.4514385125, 29.9530360125});
        row(TesselAnimator::Easings::BounceInOut, "BounceInOut",
            {10.02348199375, 12.344124775000001, 20.0, 27.655875225, 29.97651800625});
    }

    void easingsFollowTheirCurves() {
        QFETCH(Easings, easing);
        QFETCH(Values, expected);
        const TesselAnimator animator;
        const Values t{0, 0.25, 0.5, 0.75, 1};
        for (size_t i = 0; i < t.size(); ++i) {
            const double value = animator.ease(easing, 10, 30, t[i]);
            // A tolerance of 1e-9 absorbs rounding in the sine, power and square-root curves;
            // printing 17 significant digits shows a failing value in full.
            QVERIFY2(qAbs(value - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("t = %1 gave %2, expected %3")
                                    .arg(t[i])
                                    .arg(value, 0, 'g', 17)
                                    .arg(expected[i], 0, 'g', 17)));
        }
    }

    void inOutEasingsPassTheMidpointHalfway_data() {
        QTest::addColumn<Easings>("easing");
        QTest::newRow("QuadInOut") << Easings::QuadInOut;
        QTest::newRow("CubicInOut") << Easings::CubicInOut;
        QTest::newRow("QuartInOut") << Easings::QuartInOut;
        QTest::newRow("QuintInOut") << Easings::QuintInOut;
        QTest::newRow("SineInOut") << Easings::SineInOut;
        QTest::newRow("ExpoInOut") << Easings::ExpoInOut;
        QTest::newRow("CircInOut") << Easings::CircInOut;
        QTest::newRow("ElasticInOut") << Easings::ElasticInOut;
        QTest::newRow("BackInOut") << Easings::BackInOut;
        QTest::newRow("BounceInOut") << Easings::BounceInOut;
    }

    void inOutEasingsPassTheMidpointHalfway() {
        QFETCH(Easings, easing);
        const TesselAnimator animator;
        // The last range runs downward from 250 to -40, so its midpoint of 105 also checks falling
        // values; QCOMPARE on doubles compares fuzzily in Qt.
        const std::array<std::pair<double, double>, 3> ranges{{{0, 100}, {10, 30}, {250, -40}}};
        for (const auto& [start, end] : ranges)
            QCOMPARE(animator.ease(easing, start, end, 0.5), start + (end - start) / 2);
    }

    void bounceSettlesJustShortOfTheEndButTheOperationEndsOnIt() {
        const TesselAnimator animator;
        // The last parabola is centred on 0.9581, so the curve stops at 0.99765, not at 1.
        const double settled = 7.5625 * (1 - 0.9581) * (1 - 0.9581) + 0.984375;
        QCOMPARE(animator.ease(Easings::BounceOut, 0, 1, 1), settled);
        QVERIFY(settled < 0.998);

        ManualClock clock;
        TesselAnimator running;
        EventLog log(running);
        running.AddAnimation(operation("drop", 0, 200, 100, Easings::BounceOut));
        running.Play();
        tickAfter(clock, running, 10);
        // The first tick starts the operation, and 100 ms later its 100 ms length is used up. The
        // last progress then reports the exact end of 200, not the 199.53 the curve gives.
        tickAfter(clock, running, 100);
        QCOMPARE(log.lines.mid(log.lines.size() - 2),
                 lines({"progress drop 100% 200", "complete drop"}));
    }

    void elasticLimitsStandInForTheirDivisionByZero() {
        const TesselAnimator animator;
        QCOMPARE(animator.ease(Easings::ElasticOut, 10, 30, 0), 10.0);
        QCOMPARE(animator.ease(Easings::ElasticIn, 10, 30, 1), 30.0);
    }

    void unknownEasingIsRefusedWhenTheOperationIsMade() {
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, operation("x", 0, 1, 10, Easings(31)));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, operation("x", 0, 1, 10, Easings(-1)));
    }

    void operationThatDoesNotMoveFinishesOnItsFirstTick() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        animator.AddAnimation(operation("still", 5, 5, 250));
        animator.Play();
        QCOMPARE(animator.State(), TesselAnimator::States::Playing);
        // Start and end are equal, so the first tick reports 0% and completes at once instead of
        // waiting out the 250 ms, and the emptied queue stops the animator.
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"start still", "progress still 0% 5", "complete still"}));
        QCOMPARE(animator.State(), TesselAnimator::States::Stopped);
    }

    void zeroLengthFinishesAtOnceOnItsEndValue() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        animator.AddAnimation(operation("snap", 0, 7, 0));
        animator.Play();
        // Unlike the unmoving case, a length of 0 reports 100% and lands on the end value 7.
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"start snap", "progress snap 100% 7", "complete snap"}));
    }

    void groupsRunSideBySideAndKeyframesSeparateThem() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        animator.AddAnimation(operation("a", 0, 100, 100));
        animator.AddAnimation(operation("b", 0, 10, 50));
        animator.AddKeyframe(keyframe("k"));
        animator.AddAnimation(operation("c", 0, 1, 20));
        animator.Play();

        tickAfter(clock, animator, 10);
        // b, added after a, is logged first, just as faulty comes before sound further down. The
        // 10 ms before this tick count for neither operation, since both report 0%.
        QCOMPARE(log.take(), lines({"start b", "progress b 0% 0", "start a", "progress a 0% 0"}));
        tickAfter(clock, animator, 50);
        // Time counts from the tick that started each operation: 50 ms finishes b, whose length is
        // 50, and puts a at half.
        QCOMPARE(log.take(), lines({"progress b 100% 10", "complete b", "progress a 50% 50"}));
        tickAfter(clock, animator, 50);
        QCOMPARE(log.take(), lines({"progress a 100% 100", "complete a"}));
        // The animator is still playing because the keyframe and c are queued.
        QCOMPARE(animator.State(), TesselAnimator::States::Playing);
        // A keyframe without wait is passed in the same tick that starts the next group.
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"key k", "start c", "progress c 0% 0"}));
        // The spy is made just before the last tick, so a count of 1 means the signal fired once,
        // on the tick that drained the queue.
        QSignalSpy emptied(&animator, &TesselAnimator::queueEmptied);
        tickAfter(clock, animator, 20);
        QCOMPARE(log.take(), lines({"progress c 100% 1", "complete c"}));
        QCOMPARE(animator.State(), TesselAnimator::States::Stopped);
        QCOMPARE(emptied.count(), 1);
    }

    void keyframeWaitHoldsTheNextGroup() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        animator.AddAnimation(operation("a", 0, 1, 10));
        animator.AddKeyframe(keyframe("pause", 300));
        animator.AddAnimation(operation("b", 0, 1, 100));
        animator.Play();
        // This tick starts a and the next one completes it; the third tick, below, passes the
        // keyframe and begins its 300 ms wait.
        tickAfter(clock, animator, 10);
        tickAfter(clock, animator, 10);
        log.take();
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"key pause"}));
        for (int waited = 10; waited < 300; waited += 10) {
            tickAfter(clock, animator, 10);
            QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join(QLatin1Char('|'))));
        }
        // The 29 ticks above add up to 290 ms, one tick short of the wait, and the keyframe and b
        // are both still queued.
        QCOMPARE(animator.OperationCount(false), 2);
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"start b", "progress b 0% 0"}));
        // Starting b takes the keyframe off the queue, which leaves only b.
        QCOMPARE(animator.OperationCount(false), 1);
    }

    void replacementKeepsOrShortensTheLength_data() {
        QTest::addColumn<bool>("preserveTimes");
        QTest::addColumn<qint64>("length");
        QTest::newRow("preserving times leaves 200 of 300") << true << qint64(200);
        QTest::newRow("not preserving keeps 300") << false << qint64(300);
    }

    void replacementKeepsOrShortensTheLength() {
        QFETCH(bool, preserveTimes);
        QFETCH(qint64, length);
        ManualClock clock;
        TesselAnimator animator;
        animator.PreserveTimes = preserveTimes;
        EventLog log(animator);
        animator.AddAnimation(operation("other", 0, 1, 1000));
        animator.AddAnimation(operation("slide", 0, 100, 300));
        animator.Play();
        tickAfter(clock, animator, 10);
        // slide has run 100 of its 300 ms by the time the replacement arrives.
        tickAfter(clock, animator, 100);
        log.take();

        const auto replacement = operation("SLIDE", 100, 0, 300);
        animator.AddAnimation(replacement);
        // Names match without regard to case, so SLIDE replaces slide. With PreserveTimes the
        // replacement gets only what was left, 300 − 100 = 200; without it, the replacement keeps
        // its own 300.
        QCOMPARE(replacement->Length(), length);
        QCOMPARE(animator.OperationCount(false), 2);
        // The replacement takes the old operation's place at index 1 instead of being appended.
        QCOMPARE(animator.Operation(1), replacement);
        // The replaced operation leaves without a word; the new one starts fresh.
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take().first(), QStringLiteral("start SLIDE"));

        // An operation that has not run yet takes nothing off its replacement.
        const auto late = operation("late", 0, 1, 300);
        animator.AddAnimation(operation("late", 0, 1, 300));
        animator.AddAnimation(late);
        // The first late never ran, so nothing had elapsed and the length stays at 300.
        QCOMPARE(late->Length(), 300);
    }

    void onlyTheRunAfterTheLastKeyframeIsReplaced() {
        TesselAnimator animator;
        animator.AddAnimation(operation("a", 0, 1, 100));
        animator.AddAnimation(operation("b", 0, 1, 100));
        animator.AddKeyframe();
        animator.AddAnimation(operation("c", 0, 1, 100));
        const auto newC = operation("c", 0, 2, 100);
        animator.AddAnimation(newC);
        // The new c replaced the c after the keyframe, so the count stays at a, b, keyframe and c.
        QCOMPARE(animator.OperationCount(false), 4);
        QCOMPARE(animator.Operation(3), newC);
        const auto secondA = operation("a", 0, 2, 100);
        animator.AddAnimation(secondA);
        // a sits before the keyframe, out of reach of replacement, so this a is appended and the
        // first a is kept.
        QCOMPARE(animator.OperationCount(false), 5);
        QCOMPARE(animator.Operation(4), secondA);
        QCOMPARE(animator.Operation(0)->Name, QStringLiteral("a"));
        animator.AddAnimation(nullptr);
        // A null operation is ignored.
        QCOMPARE(animator.OperationCount(false), 5);
    }

    void stopFastForwardsOneGroupPerTickAndHonoursWaits() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        animator.AddAnimation(operation("a", 0, 100, 1000));
        animator.AddKeyframe(keyframe("wait", 300));
        animator.AddAnimation(operation("b", 0, 50, 1000));
        animator.AddKeyframe(keyframe("next"));
        animator.AddAnimation(operation("c", 0, 5, 1000));
        animator.Play();
        tickAfter(clock, animator, 10);
        log.take();

        animator.Stop();
        tickAfter(clock, animator, 10);
        // After Stop, the next tick ends the current group on its end values, although a has had
        // only 1% of its time.
        QCOMPARE(log.take(), lines({"progress a 1% 100", "complete a"}));
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"key wait"}));
        tickAfter(clock, animator, 290);
        // The keyframe's wait still holds during a stop: 290 ms is not yet 300.
        QVERIFY(log.lines.isEmpty());
        tickAfter(clock, animator, 10);
        // Once the wait is over, b starts and completes in one tick; its progress reports 0% but
        // the end value 50.
        QCOMPARE(log.take(), lines({"start b", "progress b 0% 50", "complete b"}));
        tickAfter(clock, animator, 10);
        // A keyframe without a wait is passed, and c is finished within the same tick.
        QCOMPARE(log.take(), lines({"key next", "start c", "progress c 0% 5", "complete c"}));
        QCOMPARE(animator.State(), TesselAnimator::States::Stopped);

        // The emptied queue ended the fast-forward: what is played next runs normally.
        animator.AddAnimation(operation("d", 0, 10, 100));
        animator.Play();
        tickAfter(clock, animator, 10);
        tickAfter(clock, animator, 50);
        // d now takes its full time: 50 ms reaches 50%, with the value 5.
        QCOMPARE(log.take(), lines({"start d", "progress d 0% 0", "progress d 50% 5"}));
    }

    void stopWhileIdleFinishesTheNextPlayedGroupAtOnce() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        // Stop with nothing queued still carries over: after Play, each group finishes on its
        // first tick, as both groups do below.
        animator.Stop();
        animator.AddAnimation(operation("a", 0, 100, 1000));
        animator.AddKeyframe();
        animator.AddAnimation(operation("b", 0, 100, 1000));
        animator.Play();
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"start a", "progress a 0% 100", "complete a"}));
        tickAfter(clock, animator, 10);
        // The default keyframe from AddKeyframe() has an empty name, which leaves 'key ' with a
        // trailing space.
        QCOMPARE(log.take(), lines({"key ", "start b", "progress b 0% 100", "complete b"}));
    }

    void throwingHandlerDoesNotStopTheAnimator() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        bool thrown = false;
        // This handler is connected after the EventLog, so faulty's progress is logged before the
        // throw; thrown makes it fail only once.
        connect(&animator, &TesselAnimator::AnimationProgress, &animator,
                [&](const auto& op, double, double) {
                    if (op->Name == QLatin1String("faulty") && !thrown) {
                        thrown = true;
                        throw std::runtime_error("handler failed");
                    }
                });
        animator.AddAnimation(operation("sound", 0, 100, 100));
        animator.AddAnimation(operation("faulty", 0, 100, 100));
        animator.Play();
        tickAfter(clock, animator, 10);
        // The failure skipped the rest of the group for this tick, and the timer runs on.
        QCOMPARE(log.take(), lines({"start faulty", "progress faulty 0% 0"}));
        // sound, which comes after faulty in the group's walk, was not started on this tick.
        QCOMPARE(animator.State(), TesselAnimator::States::Playing);
        tickAfter(clock, animator, 100);
        // sound starts only now and takes its own 100 ms from here, as the next tick shows.
        QCOMPARE(log.take(), lines({"progress faulty 100% 100", "complete faulty", "start sound",
                                    "progress sound 0% 0"}));
        tickAfter(clock, animator, 100);
        QCOMPARE(log.take(), lines({"progress sound 100% 100", "complete sound"}));
        QCOMPARE(animator.State(), TesselAnimator::States::Stopped);
    }

    void countsAndIndexes() {
        TesselAnimator animator;
        QCOMPARE(animator.OperationCount(true), 0);
        animator.AddKeyframe(keyframe("head"));
        animator.AddAnimation(operation("x", 0, 1, 10));
        // With true, each keyframe and each run of operations between keyframes counts once. Here
        // head and x make 2, and a b c, k, d e make 3 below; with false every entry counts, making
        // 6.
        QCOMPARE(animator.OperationCount(true), 2);

        TesselAnimator grouped;
        for (const char* name : {"a", "b", "c"})
            grouped.AddAnimation(operation(name, 0, 1, 10));
        grouped.AddKeyframe(keyframe("k"));
        grouped.AddAnimation(operation("d", 0, 1, 10));
        grouped.AddAnimation(operation("e", 0, 1, 10));
        QCOMPARE(grouped.OperationCount(true), 3);
        QCOMPARE(grouped.OperationCount(false), 6);
        QVERIFY(!grouped.Operation(-1));
        QVERIFY(!grouped.Operation(6));
        // Indexes run over every entry, keyframes included, so index 3 is k; the out-of-range
        // indexes -1 and 6 give null.
        QCOMPARE(grouped.Operation(3)->Name, QStringLiteral("k"));
        QVERIFY(std::dynamic_pointer_cast<TesselAnimatorKeyframe>(grouped.Operation(3)));
    }

    void cancellingByNameAndByGroup() {
        TesselAnimator animator;
        const auto first = operation("move", 0, 1, 10);
        const auto other = operation("fade", 0, 1, 10);
        const auto later = operation("Move", 0, 1, 10);
        animator.AddAnimation(first);
        animator.AddAnimation(other);
        animator.AddKeyframe();
        animator.AddAnimation(later);

        animator.Cancel(QString(), false);
        // Names match without regard to case. With true only the group before the first keyframe
        // was searched here, so later, past the keyframe, is left alone.
        animator.Cancel(QStringLiteral("MOVE"), true);
        QVERIFY(first->Cancel);
        QVERIFY(!later->Cancel);
        animator.Cancel(QStringLiteral("move"), false);
        // With false the search reaches past the keyframe, while fade, with another name, stays
        // untouched.
        QVERIFY(later->Cancel);
        QVERIFY(!other->Cancel);

        animator.NextKeyframe();
        // NextKeyframe cancels what is left of the current group, here fade.
        QVERIFY(other->Cancel);
        const auto stranger = operation("stranger", 0, 1, 10);
        animator.Cancel(stranger);
        // An operation that was never queued is still marked cancelled.
        QVERIFY(stranger->Cancel);
        // A null operation must pass through without effect.
        animator.Cancel(std::shared_ptr<TesselAnimatorOperation>());
    }

    void nextKeyframeFinishesTheCurrentGroupOnTheNextTick() {
        ManualClock clock;
        TesselAnimator animator;
        EventLog log(animator);
        animator.AddAnimation(operation("a", 0, 100, 1000));
        animator.AddKeyframe(keyframe("k"));
        animator.AddAnimation(operation("b", 0, 100, 1000));
        animator.Play();
        tickAfter(clock, animator, 10);
        log.take();
        animator.NextKeyframe();
        tickAfter(clock, animator, 10);
        // NextKeyframe acts on the next tick, which completes a on its end value after 1% of its
        // time; the tick after that passes k and starts b.
        QCOMPARE(log.take(), lines({"progress a 1% 100", "complete a"}));
        tickAfter(clock, animator, 10);
        QCOMPARE(log.take(), lines({"key k", "start b", "progress b 0% 0"}));
    }

    void handlerMayDeleteTheAnimatorMidTick() {
        ManualClock clock;
        auto* animator = new TesselAnimator;
        QPointer<TesselAnimator> watch(animator);
        connect(animator, &TesselAnimator::AnimationComplete, animator,
                [animator](const auto&) { delete animator; });
        animator->AddAnimation(operation("a", 0, 1, 0));
        animator->AddAnimation(operation("b", 0, 1, 0));
        animator->Play();
        tickAfter(clock, *animator, 10);
        QVERIFY(watch.isNull());
    }

    // The global tick runs every playing animator once, survives one deleting another, and
    // leaves the stopped ones alone.
    void theGlobalTickRunsEveryPlayingAnimator() {
        ManualClock clock;
        TesselAnimator first;
        TesselAnimator idle;
        auto* second = new TesselAnimator;
        QPointer<TesselAnimator> watch(second);
        EventLog firstLog(first);
        EventLog idleLog(idle);
        // No animator may still be playing from earlier tests when this test starts.
        QVERIFY(!TesselAnimator::anyPlaying());
        first.AddAnimation(operation("a", 0, 10, 20));
        second->AddAnimation(operation("b", 0, 1, 0));
        idle.AddAnimation(operation("c", 0, 1, 0));
        // second is the connection's context, so the connection drops once second is deleted;
        // tickPlaying has to carry on through the rest of its list after that.
        connect(&first, &TesselAnimator::AnimationStart, second, [second] { delete second; });
        first.Play();
        second->Play();
        QVERIFY(TesselAnimator::anyPlaying());

        clock.advanceMilliseconds(10);
        TesselAnimator::tickPlaying();
        // second is gone after the first global tick.
        QVERIFY(watch.isNull());
        QCOMPARE(firstLog.take(), lines({"start a", "progress a 0% 0"}));
        clock.advanceMilliseconds(20);
        TesselAnimator::tickPlaying();
        QCOMPARE(firstLog.take(), lines({"progress a 100% 10", "complete a"}));
        QVERIFY(!TesselAnimator::anyPlaying());
        // idle had operations but was never played, so the global tick left it untouched.
        QVERIFY(idleLog.take().isEmpty());
    }

    void theTimerDrivesTheQueueOnItsOwn() {
        TesselAnimator animator;
        QSignalSpy completed(&animator, &TesselAnimator::AnimationComplete);
        animator.AddAnimation(operation("a", 0, 1, 0));
        animator.Play();
        // There are no manual ticks here: wait() runs the event loop for up to 5 s while the
        // animator's own timer completes the zero-length operation.
        QVERIFY(completed.wait(5000));
        QCOMPARE(animator.State(), TesselAnimator::States::Stopped);
    }
};

LOREBOOK_CORE_TEST_MAIN(TesselAnimatorTest)
#include "tst_tesselanimator.moc"
