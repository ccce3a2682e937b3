/*
 * Runs a queue of operations and keyframes on a single-shot timer. Each tick first passes a
 * keyframe at the head, then advances every operation ahead of the first keyframe, and re-arms the
 * timer while anything is queued. After every signal, the tick checks a QPointer to itself,
 * because a handler may delete the animator. A process-wide list of live animators lets anyPlaying
 * and tickPlaying reach every animator without their owners.
 */
#include "TesselAnimator.h"

#include "Clock.h"
#include "TesselAnimatorKeyframe.h"
#include "TesselAnimatorOperation.h"

#include <algorithm>

namespace {

// Names match regardless of case, so "Fade" replaces or cancels a queued "fade".
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Readings are in microseconds; dividing a difference by 1000 gives milliseconds, the unit of
// Length and WaitTime.
double now() {
    return double(Clock::microseconds());
}

// Every animator alive, for the global tick. Animators live on the user-interface thread.
std::vector<TesselAnimator*>& liveAnimators() {
    static std::vector<TesselAnimator*> animators;
    return animators;
}

} // namespace

TesselAnimator::TesselAnimator(QObject* parent)
    : QObject(parent), easingFunctions(makeEasingFunctions()) {
    animTimer.setSingleShot(true);
    animTimer.setInterval(tickMilliseconds);
    connect(&animTimer, &QTimer::timeout, this, &TesselAnimator::animTimer_Action);
    // Registered here and removed in the destructor, so the list holds only animators that exist.
    liveAnimators().push_back(this);
}

TesselAnimator::~TesselAnimator() {
    // Unregistered first, so a later tickPlaying never reaches a destroyed animator.
    std::erase(liveAnimators(), this);
    animTimer.stop();
    animQueue.clear();
    easingFunctions.clear();
}

TesselAnimator::States TesselAnimator::State() const {
    return animTimer.isActive() ? States::Playing : States::Stopped;
}

void TesselAnimator::AddAnimation(const std::shared_ptr<TesselAnimatorOperation>& operation) {
    if (!operation)
        return;
    // A null entry at the head is dropped here; advanceCurrentGroup erases null entries it meets
    // elsewhere.
    if (!animQueue.empty() && !animQueue.front())
        animQueue.erase(animQueue.begin());
    // Only the trailing run of operations is searched: an operation behind a keyframe belongs to
    // a later step of the animation and must not be pulled forward into an earlier one.
    for (auto entry = animQueue.rbegin(); entry != animQueue.rend(); ++entry) {
        const auto queued = std::dynamic_pointer_cast<TesselAnimatorOperation>(*entry);
        // A null entry also ends the search, just as a keyframe does.
        if (!queued)
            break;
        if (!sameName(queued->Name, operation->Name))
            continue;
        // spent is in milliseconds: if the queued operation started 300 ms ago, a 1000 ms
        // replacement is shortened to 700 ms.
        if (PreserveTimes && queued->StartTime() != 0) {
            const auto spent = qint64((now() - queued->StartTime()) / 1000.0);
            operation->setLength(operation->Length() - spent);
        }
        *entry = operation;
        return;
    }
    animQueue.push_back(operation);
}

void TesselAnimator::AddKeyframe(std::shared_ptr<TesselAnimatorKeyframe> keyframe) {
    // A null keyframe becomes a default-constructed one, so the queue never holds a null keyframe
    // from here.
    animQueue.push_back(keyframe ? std::move(keyframe)
                                 : std::make_shared<TesselAnimatorKeyframe>());
}

void TesselAnimator::Cancel(const std::shared_ptr<TesselAnimatorOperation>& operation) {
    // Only a flag is set: the next tick that reaches the operation emits its end value and
    // AnimationComplete.
    if (operation)
        operation->Cancel = true;
}

void TesselAnimator::Cancel(const QString& name, bool currentGroupOnly) {
    if (name.isEmpty())
        return;
    const qsizetype keyframe = firstKeyframeIndex();
    // Without a keyframe, the current group is the whole queue, so currentGroupOnly changes
    // nothing.
    const qsizetype end =
        currentGroupOnly && keyframe != -1 ? keyframe : qsizetype(animQueue.size());
    for (qsizetype i = 0; i < end; ++i) {
        const auto operation = std::dynamic_pointer_cast<TesselAnimatorOperation>(animQueue[i]);
        if (operation && sameName(operation->Name, name))
            operation->Cancel = true;
    }
}

// Only operations are flagged; the keyframe and its wait are left as they are.
void TesselAnimator::NextKeyframe() {
    const qsizetype keyframe = firstKeyframeIndex();
    const qsizetype end = keyframe != -1 ? keyframe : qsizetype(animQueue.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (const auto operation = std::dynamic_pointer_cast<TesselAnimatorOperation>(animQueue[i]))
            operation->Cancel = true;
    }
}

std::shared_ptr<TesselAnimatorObject> TesselAnimator::Operation(qint64 index) const {
    if (index < 0 || index >= qint64(animQueue.size()))
        return nullptr;
    return animQueue[size_t(index)];
}

qint64 TesselAnimator::OperationCount(bool currentGroupOnly) const {
    const qsizetype keyframe = firstKeyframeIndex();
    // A keyframe at the head (index 0) is not counted as an empty group: [op, op, kf, op] gives 2,
    // but [kf, op] gives 2 as well, from the whole queue.
    if (currentGroupOnly && keyframe > 0)
        return keyframe;
    return qint64(animQueue.size());
}

bool TesselAnimator::anyPlaying() {
    return std::any_of(
        liveAnimators().begin(), liveAnimators().end(),
        [](const TesselAnimator* animator) { return animator->State() == States::Playing; });
}

void TesselAnimator::tickPlaying() {
    // A tick may delete this or any other animator: the ones to tick are held weakly.
    std::vector<QPointer<TesselAnimator>> playing;
    // A snapshot is taken first, because ticks may add or remove animators from the live list.
    for (TesselAnimator* animator : liveAnimators())
        if (animator->State() == States::Playing)
            playing.emplace_back(animator);
    for (const QPointer<TesselAnimator>& animator : playing)
        if (animator && animator->State() == States::Playing)
            animator->animTimer_Action();
}

void TesselAnimator::Play() {
    // Starting an already active timer restarts its interval.
    animTimer.start();
}

void TesselAnimator::Stop() {
    // The timer keeps running; doCancel lasts until the queue empties and is cleared at the end of
    // that tick.
    doCancel = true;
}

double TesselAnimator::ease(Easings easing, double start, double end, double t) const {
    // at throws for an easing that has no function in the map.
    return easingFunctions.at(int(easing))(start, end, t);
}

void TesselAnimator::animTimer_Action() {
    const QPointer<TesselAnimator> alive(this);
    try {
        // Short-circuits: the group is not advanced once the keyframe pass has found the animator
        // deleted.
        if (!passHeadKeyframe(alive) || !advanceCurrentGroup(alive))
            return;
    } catch (...) {
        // A failing handler must not stall the queue; the next tick carries on.
        if (!alive)
            return;
    }
    // Re-armed while anything is queued, including a keyframe that is still waiting.
    if (!animQueue.empty()) {
        animTimer.start();
        return;
    }
    // Stopped explicitly so State reports Stopped. doCancel is cleared so that operations queued
    // later animate normally. The signal comes last because its handler may delete the animator.
    animTimer.stop();
    doCancel = false;
    Q_EMIT queueEmptied();
}

bool TesselAnimator::passHeadKeyframe(const QPointer<TesselAnimator>& alive) {
    if (animQueue.empty())
        return true;
    const auto keyframe = std::dynamic_pointer_cast<TesselAnimatorKeyframe>(animQueue.front());
    if (!keyframe)
        return true;
    // A waiting keyframe emits AtKeyframe once, on the tick that reaches it, and stays at the
    // head. With WaitTime 50 reached at 0 ms, it is removed on the 50 ms tick, and the next group
    // starts in that same tick.
    if (keyframe->WaitTime > 0) {
        if (keyframeStart == -1) {
            Q_EMIT AtKeyframe(keyframe);
            if (!alive)
                return false;
            keyframeStart = now();
        } else if ((now() - keyframeStart) / 1000.0 >= double(keyframe->WaitTime)) {
            removeEntry(keyframe.get());
            keyframeStart = -1;
        }
        return true;
    }
    // Without a wait, the keyframe is emitted and removed at once, and advanceCurrentGroup starts
    // the next group in this same tick.
    Q_EMIT AtKeyframe(keyframe);
    if (!alive)
        return false;
    removeEntry(keyframe.get());
    keyframeStart = -1;
    return true;
}

bool TesselAnimator::advanceCurrentGroup(const QPointer<TesselAnimator>& alive) {
    // One reading for the whole group, so operations started together stay in step.
    const double tickTime = now();
    const qsizetype keyframe = firstKeyframeIndex();
    // The last-queued operation of the group goes first.
    for (qsizetype i = (keyframe != -1 ? keyframe : qsizetype(animQueue.size())) - 1; i >= 0; --i) {
        // Handlers may have queued or replaced entries meanwhile; walk what is there now.
        if (i >= qsizetype(animQueue.size()))
            continue;
        const std::shared_ptr<TesselAnimatorObject> entry = animQueue[size_t(i)];
        if (!entry) {
            animQueue.erase(animQueue.begin() + i);
            continue;
        }
        const auto operation = std::dynamic_pointer_cast<TesselAnimatorOperation>(entry);
        if (!operation)
            continue;
        // The first tick that reaches the operation stamps it with tickTime, so its progress on
        // that tick is 0.
        if (operation->StartTime() == 0)
            operation->setStartTime(tickTime);
        // A zero length has no duration to measure progress against: it is done at once.
        const double progress = operation->Length() == 0 ? 1.0
                                                         : (tickTime - operation->StartTime()) /
                                                               1000.0 / double(operation->Length());
        if (!operation->hasStarted) {
            operation->hasStarted = true;
            Q_EMIT AnimationStart(operation);
            if (!alive)
                return false;
        }
        const double value = easingFunctions.at(int(operation->Easing()))(
            operation->ValueStart(), operation->ValueEnd(), progress);
        // A progress below 0 (a start time after tickTime) also ends the operation, as do Stop and
        // Cancel.
        const bool finished = value == operation->ValueEnd() || progress >= 1 || progress < 0 ||
                              doCancel || operation->Cancel;
        if (!finished) {
            Q_EMIT AnimationProgress(operation, 100 * progress, value);
            if (!alive)
                return false;
            continue;
        }
        // A finished operation always reports its end value, so a cancelled one jumps straight
        // there; its percent may be under 100.
        Q_EMIT AnimationProgress(operation, 100 * progress, operation->ValueEnd());
        if (!alive)
            return false;
        // Removed before AnimationComplete, so a handler already sees the queue without it.
        removeEntry(operation.get());
        Q_EMIT AnimationComplete(operation);
        if (!alive)
            return false;
    }
    return true;
}

qsizetype TesselAnimator::firstKeyframeIndex() const {
    const auto found = std::find_if(animQueue.begin(), animQueue.end(), [](const auto& entry) {
        return dynamic_cast<const TesselAnimatorKeyframe*>(entry.get()) != nullptr;
    });
    return found == animQueue.end() ? -1 : qsizetype(found - animQueue.begin());
}

void TesselAnimator::removeEntry(const TesselAnimatorObject* entry) {
    // Looked up by identity rather than by index, because handlers may have shifted entries since
    // the index was read.
    const auto found = std::find_if(animQueue.begin(), animQueue.end(),
                                    [&](const auto& queued) { return queued.get() == entry; });
    if (found != animQueue.end())
        animQueue.erase(found);
}
