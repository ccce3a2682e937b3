#pragma once

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <cstdlib>

// Small helpers for tests that look at painted widgets and move the pointer over them.
namespace WidgetTesting {

// Whether a painted pixel is the expected colour, give or take anti-aliasing.
inline bool nearColour(const QColor& actual, const QColor& expected, int tolerance = 6) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The pointer enters or leaves the widget, as the window system would report it.
inline void enter(QWidget& widget) {
    QEnterEvent event(QPointF(5, 5), widget.mapTo(widget.window(), QPointF(5, 5)),
                      widget.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&widget, &event);
}

inline void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// Clicks the middle of a control with the left button, as a user would, then lets the manual
// `clock` move on past the kit's double-press time: the next click is a click of its own.
template <typename ManualClock> void click(QWidget* control, ManualClock& clock) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    clock.advanceMilliseconds(1000);
}

// The control of `window` named `name`, as a user would meet it: tests reach a window's
// controls by their names, never through its members. A missing one stops the test run.
template <typename T> T* control(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

} // namespace WidgetTesting
