#pragma once

#include "TesselAnimator.h"
#include "TesselAnimatorObject.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TesselAnimatorKeyframe;
class TesselAnimatorOperation;

// What TesselAnimatorControl and TesselAnimatorContainer share: one animator bound to one
// widget, driven through a fluent builder. Operations are named property + "_" + key (property
// one of left, top, width, height), so a later move or resize of the same widget replaces a
// pending one; each starts from where the widget actually is when it begins.
//
// Make wrappers with std::make_shared: Play keeps the wrapper alive through a reference to
// itself until the queue is done (Play(true)) or Destroy is called (Play(false)), so a client
// may start an animation and forget it. "Done" is the end of the tick that empties the queue,
// after the finish callback; also when the last entry was a keyframe, which calls no callback.
template <class Wrapper>
class TesselAnimatorWrapper : public TesselAnimatorObject,
                              public std::enable_shared_from_this<Wrapper> {
public:
    // Called once the whole queue is done.
    using AnimationComplete = std::function<void(Wrapper& sender)>;
    // Called at every keyframe.
    using AtKeyframe = std::function<void(const std::shared_ptr<TesselAnimatorKeyframe>& keyframe)>;
    // Called with every value the animator reports.
    using AnimationProgress = std::function<void(
        Wrapper& sender, const std::shared_ptr<TesselAnimatorOperation>& operation, double value)>;

    ~TesselAnimatorWrapper() override;
    TesselAnimatorWrapper(const TesselAnimatorWrapper&) = delete;
    TesselAnimatorWrapper& operator=(const TesselAnimatorWrapper&) = delete;

    // Queues the keyframe; null is ignored.
    Wrapper& AddKeyframe(std::shared_ptr<TesselAnimatorKeyframe> keyframe);
    Wrapper& AddKeyframe(qint64 waitTime);
    Wrapper& AddKeyframe(const QString& name, qint64 waitTime);
    // Queues an operation built by the client; its name decides what it is applied to.
    Wrapper& AddOperation(std::shared_ptr<TesselAnimatorOperation> operation);
    Wrapper& Move(double x, double y, qint64 length, TesselAnimator::Easings easing);
    Wrapper& Resize(double width, double height, qint64 length, TesselAnimator::Easings easing);
    // Moves by the offsets, then by the opposite offsets, alternately, times + 1 moves in all,
    // with a keyframe after each, then back to where the widget was. The whole shake takes
    // about (times + 2) x length / (times + 1) ms. Raises InvalidArgumentError for times < 0.
    Wrapper& Shake(qint64 times, qint64 xOffset, qint64 yOffset, qint64 length,
                   TesselAnimator::Easings easing);
    Wrapper& OnComplete(AnimationComplete callback);
    Wrapper& OnKeyframe(AtKeyframe callback);
    Wrapper& OnProgress(AnimationProgress callback);
    // Starts the animation; with autoDestroy the wrapper lets go of itself when it is done.
    Wrapper& Play(bool autoDestroy);
    // The remaining operations jump to their end values.
    Wrapper& Stop();
    // Lets go of the reference Play took. The wrapper may be gone when this returns.
    void Destroy();

    TesselAnimator::States State() const;
    QWidget* Target() const { return mTarget.data(); }
    // The animator itself, for clients that inspect the queue or drive the tick in tests.
    TesselAnimator* animator() const { return myAnimator.get(); }

protected:
    explicit TesselAnimatorWrapper(QWidget* target);

private:
    Wrapper& self() { return static_cast<Wrapper&>(*this); }
    QString operationName(const char* property) const;

    void animation_Starting(const std::shared_ptr<TesselAnimatorOperation>& operation);
    void animation_Progress(const std::shared_ptr<TesselAnimatorOperation>& operation,
                            double percent, double value);
    void animation_Complete(const std::shared_ptr<TesselAnimatorOperation>& operation);
    void animation_atKeyframe(const std::shared_ptr<TesselAnimatorKeyframe>& keyframe);
    void animation_QueueEmptied();

    QPointer<QWidget> mTarget;
    std::unique_ptr<TesselAnimator> myAnimator;
    std::shared_ptr<Wrapper> myRef;
    bool autoDestroy = false;
    AnimationComplete callbackFinish;
    AtKeyframe callbackKeyframe;
    AnimationProgress callbackProgress;
};
