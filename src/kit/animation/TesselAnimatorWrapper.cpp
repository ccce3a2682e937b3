/*
 * Implements the wrapper shared by controls and containers: builder calls queue named operations
 * and keyframes on a privately owned TesselAnimator, whose signals return through lambdas to the
 * animation_ handlers. When an operation begins, its start value is reset to the widget's current
 * position or size. Each reported value is cut to whole points, applied to the property its name
 * prefix selects, then passed to the progress callback.
 */
#include "TesselAnimatorWrapper.h"

#include "Errors.h"
#include "TesselAnimatorContainer.h"
#include "TesselAnimatorControl.h"
#include "TesselAnimatorKeyframe.h"
#include "TesselAnimatorOperation.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Other covers every prefix besides the four; its operations still reach the progress callback but
// never change the widget.
enum class Property { Other, Left, Top, Width, Height };

// What an operation applies to: the part of its name before the first "_".
Property propertyOf(const QString& operationName) {
    // The text before the first underscore, or the whole name when there is none; "Width_okButton"
    // gives "Width", which matches because case is ignored.
    const QString head = operationName.section(QLatin1Char('_'), 0, 0);
    const auto is = [&](const char* name) {
        return head.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("left"))
        return Property::Left;
    if (is("top"))
        return Property::Top;
    if (is("width"))
        return Property::Width;
    if (is("height"))
        return Property::Height;
    return Property::Other;
}

std::optional<double> currentValue(const QWidget& target, Property property) {
    switch (property) {
    case Property::Left:
        return target.x();
    case Property::Top:
        return target.y();
    case Property::Width:
        return target.width();
    case Property::Height:
        return target.height();
    case Property::Other:
        break;
    }
    return std::nullopt;
}

// Positions and sizes are whole points: the value is cut toward zero. A value that is no
// number at all is not applied.
void apply(QWidget& target, Property property, double value) {
    if (property == Property::Other || !std::isfinite(value))
        return;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Clamping before the cast keeps the conversion inside int's range: 12.9 becomes 12, -3.7
    // becomes -3 and 1e12 becomes 2147483647.
    const int whole = int(std::clamp(std::trunc(value), lowest, highest));
    switch (property) {
    case Property::Left:
        // The other coordinate keeps its current value, so a Move's left and top operations each
        // change only their own axis.
        target.move(whole, target.y());
        break;
    case Property::Top:
        target.move(target.x(), whole);
        break;
    case Property::Width:
        target.resize(whole, target.height());
        break;
    case Property::Height:
        target.resize(target.width(), whole);
        break;
    case Property::Other:
        break;
    }
}

} // namespace

template <class Wrapper>
TesselAnimatorWrapper<Wrapper>::TesselAnimatorWrapper(QWidget* target)
    : mTarget(target), myAnimator(std::make_unique<TesselAnimator>()) {
    TesselAnimator* animator = myAnimator.get();
    // The lambdas capture this; the destructor disconnects them before the animator is freed.
    QObject::connect(animator, &TesselAnimator::AnimationProgress, animator,
                     [this](const auto& operation, double percent, double value) {
                         animation_Progress(operation, percent, value);
                     });
    QObject::connect(animator, &TesselAnimator::AnimationComplete, animator,
                     [this](const auto& operation) { animation_Complete(operation); });
    QObject::connect(animator, &TesselAnimator::AnimationStart, animator,
                     [this](const auto& operation) { animation_Starting(operation); });
    QObject::connect(animator, &TesselAnimator::AtKeyframe, animator,
                     [this](const auto& keyframe) { animation_atKeyframe(keyframe); });
    QObject::connect(animator, &TesselAnimator::queueEmptied, animator,
                     [this] { animation_QueueEmptied(); });
    // A move or resize that replaces a pending one should take its own full time.
    animator->PreserveTimes = false;
    // With its widget gone nothing is left to animate: a wrapper that only its own Play keeps
    // alive lets go now, instead of waiting for a queue that may never be ticked again.
    if (target)
        QObject::connect(target, &QObject::destroyed, animator,
                         [this] { const auto released = std::move(myRef); });
}

// Stop runs while still connected; the disconnect then makes sure no later report from the
// animator reaches the handlers of a wrapper being destroyed.
template <class Wrapper> TesselAnimatorWrapper<Wrapper>::~TesselAnimatorWrapper() {
    if (myAnimator) {
        myAnimator->Stop();
        QObject::disconnect(myAnimator.get(), nullptr, nullptr, nullptr);
        // When the last reference goes inside one of the animator's own reports, the animator
        // notices its deletion and ends that tick without touching anything further.
        myAnimator.reset();
    }
}

template <class Wrapper>
Wrapper&
TesselAnimatorWrapper<Wrapper>::AddKeyframe(std::shared_ptr<TesselAnimatorKeyframe> keyframe) {
    if (keyframe)
        myAnimator->AddKeyframe(std::move(keyframe));
    return self();
}

template <class Wrapper> Wrapper& TesselAnimatorWrapper<Wrapper>::AddKeyframe(qint64 waitTime) {
    return AddKeyframe(QString(), waitTime);
}

template <class Wrapper>
Wrapper& TesselAnimatorWrapper<Wrapper>::AddKeyframe(const QString& name, qint64 waitTime) {
    auto keyframe = std::make_shared<TesselAnimatorKeyframe>();
    // An empty name or a wait of zero or less keeps the keyframe's defaults, so a negative wait
    // never reaches the animator.
    if (!name.isEmpty())
        keyframe->Name = name;
    if (waitTime > 0)
        keyframe->WaitTime = waitTime;
    myAnimator->AddKeyframe(std::move(keyframe));
    return self();
}

template <class Wrapper>
Wrapper&
TesselAnimatorWrapper<Wrapper>::AddOperation(std::shared_ptr<TesselAnimatorOperation> operation) {
    // Queued as given; a left, top, width or height prefix still gets its start value replaced by
    // the widget's value when the operation begins.
    myAnimator->AddAnimation(operation);
    return self();
}

template <class Wrapper>
Wrapper& TesselAnimatorWrapper<Wrapper>::Move(double x, double y, qint64 length,
                                              TesselAnimator::Easings easing) {
    // Nothing is queued once the widget is gone. animation_Starting overwrites the x and y taken
    // here with the position at the moment each operation begins, so a Move queued behind another
    // starts where that one ended.
    if (myAnimator && mTarget) {
        myAnimator->AddAnimation(std::make_shared<TesselAnimatorOperation>(
            operationName("left"), mTarget->x(), x, length, easing));
        myAnimator->AddAnimation(std::make_shared<TesselAnimatorOperation>(
            operationName("top"), mTarget->y(), y, length, easing));
    }
    return self();
}

template <class Wrapper>
Wrapper& TesselAnimatorWrapper<Wrapper>::Resize(double width, double height, qint64 length,
                                                TesselAnimator::Easings easing) {
    if (myAnimator && mTarget) {
        myAnimator->AddAnimation(std::make_shared<TesselAnimatorOperation>(
            operationName("width"), mTarget->width(), width, length, easing));
        myAnimator->AddAnimation(std::make_shared<TesselAnimatorOperation>(
            operationName("height"), mTarget->height(), height, length, easing));
    }
    return self();
}

template <class Wrapper>
Wrapper& TesselAnimatorWrapper<Wrapper>::Shake(qint64 times, qint64 xOffset, qint64 yOffset,
                                               qint64 length, TesselAnimator::Easings easing) {
    // Checked before anything is queued; times = 0 still makes one move out and one move back.
    if (times < 0)
        throw InvalidArgumentError(
            QStringLiteral("A shake needs zero or more times, not %1").arg(times));
    if (!myAnimator || !mTarget)
        return self();
    // Each leg gets an equal share: length 300 with times 2 gives step 100, three outward moves
    // plus the return, 400 ms in all; truncation makes length 100 with times 2 give 33.
    const auto step = qint64(double(length) / double(times + 1));
    // Read once, so each leg is aimed around the starting position, not from where the previous
    // leg ended; odd legs go to the opposite side.
    const double left = mTarget->x();
    const double top = mTarget->y();
    for (qint64 i = 0; i <= times; ++i) {
        const double direction = i % 2 == 0 ? 1 : -1;
        Move(left + direction * double(xOffset), top + direction * double(yOffset), step, easing);
        // Every leg reuses the same left_ and top_ names, so this barrier keeps each Move a step
        // of its own; without it a later leg could replace the earlier one still waiting in the
        // queue.
        AddKeyframe(QString(), 0);
    }
    return Move(left, top, step, easing);
}

template <class Wrapper>
Wrapper& TesselAnimatorWrapper<Wrapper>::OnComplete(AnimationComplete callback) {
    // Replaces the previous callback; an empty function turns it off, since the handlers test it
    // before calling.
    callbackFinish = std::move(callback);
    return self();
}

template <class Wrapper> Wrapper& TesselAnimatorWrapper<Wrapper>::OnKeyframe(AtKeyframe callback) {
    callbackKeyframe = std::move(callback);
    return self();
}

template <class Wrapper>
Wrapper& TesselAnimatorWrapper<Wrapper>::OnProgress(AnimationProgress callback) {
    callbackProgress = std::move(callback);
    return self();
}

template <class Wrapper> Wrapper& TesselAnimatorWrapper<Wrapper>::Play(bool autoDestroyWhenDone) {
    // Empty when the wrapper was not made by make_shared; its owner then keeps it alive.
    myRef = this->weak_from_this().lock();
    myAnimator->Play();
    // Read only by animation_QueueEmptied; with false, myRef keeps the wrapper alive until Destroy
    // or the widget's destruction.
    autoDestroy = autoDestroyWhenDone;
    return self();
}

template <class Wrapper> Wrapper& TesselAnimatorWrapper<Wrapper>::Stop() {
    myAnimator->Stop();
    return self();
}

template <class Wrapper> void TesselAnimatorWrapper<Wrapper>::Destroy() {
    // When myRef held the last reference, this destroys the wrapper before Destroy returns, so
    // nothing may run after this line.
    myRef.reset();
}

template <class Wrapper> TesselAnimator::States TesselAnimatorWrapper<Wrapper>::State() const {
    return myAnimator->State();
}

template <class Wrapper>
QString TesselAnimatorWrapper<Wrapper>::operationName(const char* property) const {
    // With property "left", a control named okButton gives "left_okButton"; the static_cast
    // reaches the derived class's operationKey without a virtual call.
    return QLatin1String(property) + QLatin1Char('_') +
           static_cast<const Wrapper*>(this)->operationKey();
}

template <class Wrapper>
void TesselAnimatorWrapper<Wrapper>::animation_Starting(
    const std::shared_ptr<TesselAnimatorOperation>& operation) {
    if (!mTarget)
        return;
    if (const auto start = currentValue(*mTarget, propertyOf(operation->Name)))
        operation->setValueStart(*start);
}

template <class Wrapper>
void TesselAnimatorWrapper<Wrapper>::animation_Progress(
    const std::shared_ptr<TesselAnimatorOperation>& operation, double percent, double value) {
    Q_UNUSED(percent)
    if (mTarget)
        apply(*mTarget, propertyOf(operation->Name), value);
    // Copies, so a callback that drops the last reference or replaces itself stays safe.
    const auto keepAlive = this->weak_from_this().lock();
    // The widget is already updated when the callback runs, so the callback sees the new position
    // or size.
    if (const AnimationProgress callback = callbackProgress)
        callback(self(), operation, value);
}

template <class Wrapper>
void TesselAnimatorWrapper<Wrapper>::animation_Complete(
    const std::shared_ptr<TesselAnimatorOperation>& operation) {
    Q_UNUSED(operation)
    if (myAnimator->OperationCount(false) != 0)
        return;
    // Empty when no shared_ptr owns the wrapper; otherwise it keeps the wrapper alive through a
    // callback that calls Destroy.
    const auto keepAlive = this->weak_from_this().lock();
    if (const AnimationComplete callback = callbackFinish)
        callback(self());
}

template <class Wrapper> void TesselAnimatorWrapper<Wrapper>::animation_QueueEmptied() {
    // Let go only once the tick is over: a finish callback may have queued more work and played
    // again, and a queue that ended on a keyframe completes no operation to hang this on.
    if (autoDestroy)
        myRef.reset();
}

template <class Wrapper>
void TesselAnimatorWrapper<Wrapper>::animation_atKeyframe(
    const std::shared_ptr<TesselAnimatorKeyframe>& keyframe) {
    const auto keepAlive = this->weak_from_this().lock();
    if (const AtKeyframe callback = callbackKeyframe)
        callback(keyframe);
}

// The members are defined only in this source file, so a wrapper type not instantiated here would
// fail to link.
template class TesselAnimatorWrapper<TesselAnimatorControl>;
template class TesselAnimatorWrapper<TesselAnimatorContainer>;
