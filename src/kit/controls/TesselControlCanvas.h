#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QPainter;

// Base of the kit's owner-drawn controls. It turns the raw mouse events into a small gesture
// vocabulary (down, drag, up, press, long press, double press) timed on the platform clock, and
// reports size changes, so a subclass only draws and reacts. The gestures are protected virtual
// functions: a subclass overrides the ones it cares about.
class TesselControlCanvas : public QWidget {
    Q_OBJECT

public:
    // A release this soon after the press is a click; holding this long is a long press.
    static constexpr int longPressMilliseconds = 1000;
    // A press that goes down this soon after the one before it is a double press.
    static constexpr int doublePressMilliseconds = 500;
    // Moving strictly farther than this from where the press went down makes it a drag.
    static constexpr double dragDistance = 10.0;

    // What the control remembers of one press. Times are platform-clock microseconds.
    struct PressRecord {
        double downTime = 0;
        QPointF downPos;
        bool isDrag = false;
        std::optional<double> upTime;
        std::optional<QPointF> upPos;
    };

    explicit TesselControlCanvas(QWidget* parent = nullptr);

    // An off-screen picture of width x height points for caching drawings of `canvas`, at the
    // backing scale of the canvas's window so it stays sharp there. Null without a canvas.
    // The point is accepted for compatibility with existing callers and not read.
    static QImage BitmapForCaching(double width, double height, QPointF unused,
                                   const QWidget* canvas);
    // The silhouette of `picture` (its alpha) filled with one flat colour. Null for a null picture.
    static QImage ColorizeImage(const QImage& picture, const QColor& color);
    // Fills the whole painting surface with a two-stop gradient, top to bottom when `vertical`,
    // else left to right. The painter's state is left as it was.
    static void DrawGradient(QPainter& g, const QColor& startColor, const QColor& endColor,
                             bool vertical);

protected:
    // Once, when the control is first shown.
    virtual void Opening() {}
    // Draws the control; called first in every paint.
    virtual void Paint(QPainter& g) { Q_UNUSED(g) }
    // The second of two presses that went down less than doublePressMilliseconds apart.
    virtual void PointerDoublePress(QPointF position) { Q_UNUSED(position) }
    // Every mouse-down; answering true abandons the press (no drag, release or record follows).
    virtual bool PointerDown(QPointF position) {
        Q_UNUSED(position)
        return false;
    }
    // Every movement of a held press that lies beyond dragDistance; the answer is ignored.
    virtual bool PointerDrag(QPointF position) {
        Q_UNUSED(position)
        return false;
    }
    // A press held for longPressMilliseconds without moving or releasing.
    virtual void PointerLongPress(QPointF position) { Q_UNUSED(position) }
    // A click: released within longPressMilliseconds without dragging.
    virtual void PointerPress(QPointF position) { Q_UNUSED(position) }
    // Every release of an accepted press; answering true stops its further handling.
    virtual bool PointerUp(QPointF position) {
        Q_UNUSED(position)
        return false;
    }
    // After a paint or a resize check found a size other than the one seen before.
    virtual void Resized() {}

    // The latest press and the one before it.
    const std::optional<PressRecord>& pointerData() const { return mPointerData; }
    const std::optional<PressRecord>& pointerLastData() const { return mPointerLastData; }

    // A size check for a subclass that polls from a timer of its own: reports a size change
    // since the last one seen, and asks for a repaint.
    void internal_ResizeDelegate();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Event_MouseDown(QPointF position);
    void Event_MouseDrag(QPointF position);
    void Event_MouseUp(QPointF position);
    void Event_Opening();
    void Event_Paint(QPainter& g);

    void internal_LongPressDelegate();
    void internal_PressDelegate();

    bool mOpened = false;
    // Whether the mouse button now held down belongs to a press this control accepted.
    bool mTrackingPress = false;
    QSizeF lastSize;
    QPointF longPress_Position;
    std::optional<PressRecord> mPointerData;
    std::optional<PressRecord> mPointerLastData;
};
