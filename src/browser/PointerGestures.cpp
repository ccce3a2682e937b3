/*
 * Filters every event in the application but keeps only mouse-button and wheel events aimed at
 * widgets of the watched window. Ctrl+wheel over the page becomes whole zoom steps, and the back
 * and forward buttons become navigation signals. Every event it acts on returns true, so it is
 * consumed.
 */
#include "PointerGestures.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

// One notch of a classic wheel, in eighths of a degree.
constexpr int NotchDelta = 120;

} // namespace

PointerGestures::PointerGestures(QWidget* window, QWidget* page)
    : QObject(window), mWindow(window), mPage(page) {
    // The filter sits on the application rather than the window, so it sees each event before the
    // target widget does, the engine's widgets included.
    QCoreApplication::instance()->installEventFilter(this);
}

bool PointerGestures::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !mWindow || widget->window() != mWindow)
        return false;

    if (type == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!wheel->modifiers().testFlag(Qt::ControlModifier) || !mPage ||
            (widget != mPage && !mPage->isAncestorOf(widget)))
            return false;
        // Partial deltas carry over between events: 40 then 90 makes 130, which is one step with
        // 10 left over. Division truncates toward zero, so -130 gives -1 step and leaves -10.
        mPendingDelta += wheel->angleDelta().y();
        const int steps = mPendingDelta / NotchDelta;
        mPendingDelta -= steps * NotchDelta;
        if (steps != 0)
            Q_EMIT zoomSteps(steps);
        return true;
    }

    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton)
        return false;
    // The press acts; its release and double click are swallowed with it.
    if (type == QEvent::MouseButtonPress) {
        if (button == Qt::BackButton)
            Q_EMIT backPressed();
        else
            Q_EMIT forwardPressed();
    }
    return true;
}
