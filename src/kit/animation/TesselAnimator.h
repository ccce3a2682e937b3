#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class TesselAnimatorKeyframe;
class TesselAnimatorObject;
class TesselAnimatorOperation;
Q_MOC_INCLUDE("TesselAnimatorKeyframe.h")
Q_MOC_INCLUDE("TesselAnimatorOperation.h")

// The kit's timed value animator. Clients queue operations and keyframes and call Play; a
// one-shot 10 ms timer then drives the queue. Every operation ahead of the first keyframe runs
// side by side; when they have all finished the keyframe is passed and the next group starts.
// The values are reported through the signals; the animator does not know what they mean.
//
// Time comes from the platform clock, and the tick is public so a test with a ManualClock can
// drive it step by step. Handlers may queue, cancel, stop or even delete the animator; an error
// they raise during a tick is dropped so one faulty handler cannot stall the animation.
class TesselAnimator : public QObject {
    Q_OBJECT

public:
    enum class States { Stopped = 0, Playing = 1 };

    enum class Easings {
        Linear = 0,
        QuadIn = 1,
        QuadOut = 2,
        QuadInOut = 3,
        CubicIn = 4,
        CubicOut = 5,
        CubicInOut = 6,
        QuartIn = 7,
        QuartOut = 8,
        QuartInOut = 9,
        QuintIn = 10,
        QuintOut = 11,
        QuintInOut = 12,
        SineIn = 13,
        SineOut = 14,
        SineInOut = 15,
        ExpoIn = 16,
        ExpoOut = 17,
        ExpoInOut = 18,
        CircIn = 19,
        CircOut = 20,
        CircInOut = 21,
        ElasticIn = 22,
        ElasticOut = 23,
        ElasticInOut = 24,
        BackIn = 25,
        BackOut = 26,
        BackInOut = 27,
        BounceIn = 28,
        BounceOut = 29,
        BounceInOut = 30,
    };

    static constexpr int tickMilliseconds = 10;

    explicit TesselAnimator(QObject* parent = nullptr);
    ~TesselAnimator() override;

    // Whether an operation that replaces a started one of the same name inherits the time it
    // has already spent (its length is shortened by that time).
    bool PreserveTimes = true;
    // Playing while the tick timer is armed.
    States State() const;

    // Appends the operation, or puts it in the place of the operation of the same name in the
    // run of operations after the last keyframe. Null is ignored.
    void AddAnimation(const std::shared_ptr<TesselAnimatorOperation>& operation);
    // Appends the keyframe; null appends an unnamed keyframe without wait.
    void AddKeyframe(std::shared_ptr<TesselAnimatorKeyframe> keyframe = nullptr);
    // Makes the next tick that reaches the operation finish it at its end value.
    void Cancel(const std::shared_ptr<TesselAnimatorOperation>& operation);
    // Cancels every queued operation of that name, only ahead of the first keyframe when
    // currentGroupOnly is set. An empty name cancels nothing.
    void Cancel(const QString& name, bool currentGroupOnly);
    // Finishes the current group on the next tick, so the queue moves on to the next keyframe.
    void NextKeyframe();
    // The queue entry at index, or null outside the queue.
    std::shared_ptr<TesselAnimatorObject> Operation(qint64 index) const;
    // The entries ahead of the first keyframe when currentGroupOnly is set and there are any;
    // otherwise the whole queue, keyframes included.
    qint64 OperationCount(bool currentGroupOnly) const;
    // Arms the tick timer.
    void Play();
    // Fast-forwards: every operation a tick reaches from now until the queue is empty ends at
    // once on its end value. Keyframe waits are still honoured.
    void Stop();

    // The value of an easing at progress t (0 at the start, 1 at the end).
    double ease(Easings easing, double start, double end, double t) const;

    // One tick: passes a keyframe at the head, advances the current group, re-arms the timer.
    void animTimer_Action();

    // Whether any animator of the program is playing.
    static bool anyPlaying();
    // Ticks every animator that is playing, once, as their timers would: how a test that moves
    // a ManualClock on by hand runs the program's animations without reaching into the objects
    // that own them. Animators a tick makes or deletes are left for the next call.
    static void tickPlaying();

Q_SIGNALS:
    // The first time a tick reaches the operation, before its first value; a handler may still
    // change its start value.
    void AnimationStart(const std::shared_ptr<TesselAnimatorOperation>& operation);
    // Every tick that advances the operation; percent is 100 x progress and is not clamped.
    void AnimationProgress(const std::shared_ptr<TesselAnimatorOperation>& operation,
                           double percent, double value);
    // Right after the operation's last progress report and its removal from the queue.
    void AnimationComplete(const std::shared_ptr<TesselAnimatorOperation>& operation);
    // When the keyframe reaches the head of the queue.
    void AtKeyframe(const std::shared_ptr<TesselAnimatorKeyframe>& keyframe);
    // At the end of the tick that left the queue empty and switched the timer off, whatever
    // the last entry was. Handlers may delete the animator here.
    void queueEmptied();

private:
    using EasingFunction = double (*)(double start, double end, double t);

    // Index of the first keyframe in the queue, or -1 when there is none.
    qsizetype firstKeyframeIndex() const;
    void removeEntry(const TesselAnimatorObject* entry);
    // The two halves of a tick. Each answers false when a handler deleted the animator.
    bool passHeadKeyframe(const QPointer<TesselAnimator>& alive);
    bool advanceCurrentGroup(const QPointer<TesselAnimator>& alive);

    static double easeLinear(double a, double b, double t);
    static double easeQuadIn(double a, double b, double t);
    static double easeQuadOut(double a, double b, double t);
    static double easeQuadInOut(double a, double b, double t);
    static double easeCubicIn(double a, double b, double t);
    static double easeCubicOut(double a, double b, double t);
    static double easeCubicInOut(double a, double b, double t);
    static double easeQuartIn(double a, double b, double t);
    static double easeQuartOut(double a, double b, double t);
    static double easeQuartInOut(double a, double b, double t);
    static double easeQuintIn(double a, double b, double t);
    static double easeQuintOut(double a, double b, double t);
    static double easeQuintInOut(double a, double b, double t);
    static double easeSineIn(double a, double b, double t);
    static double easeSineOut(double a, double b, double t);
    static double easeSineInOut(double a, double b, double t);
    static double easeExpoIn(double a, double b, double t);
    static double easeExpoOut(double a, double b, double t);
    static double easeExpoInOut(double a, double b, double t);
    static double easeCircIn(double a, double b, double t);
    static double easeCircOut(double a, double b, double t);
    static double easeCircInOut(double a, double b, double t);
    static double easeElasticIn(double a, double b, double t);
    static double easeElasticOut(double a, double b, double t);
    static double easeElasticInOut(double a, double b, double t);
    static double easeBackIn(double a, double b, double t);
    static double easeBackOut(double a, double b, double t);
    static double easeBackInOut(double a, double b, double t);
    static double easeBounceIn(double a, double b, double t);
    static double easeBounceOut(double a, double b, double t);
    static double easeBounceInOut(double a, double b, double t);
    static std::map<int, EasingFunction> makeEasingFunctions();

    std::vector<std::shared_ptr<TesselAnimatorObject>> animQueue;
    QTimer animTimer;
    std::map<int, EasingFunction> easingFunctions;
    // Clock reading (microseconds) when the keyframe now waited on was reached; -1 otherwise.
    double keyframeStart = -1;
    bool doCancel = false;
};
