#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The mouse's part in reading: the back and forward buttons anywhere in a window, and the
// wheel turned with Ctrl held over its page, which zooms. The page's own engine would take
// the wheel for its own zoom and the buttons for its own history, neither of which the
// window keeps, so the events are caught on their way to any widget and never reach it.
class PointerGestures : public QObject {
    Q_OBJECT

public:
    // Watches the events of every widget in `window`; the wheel only over `page` and its
    // children.
    PointerGestures(QWidget* window, QWidget* page);
    // The page the wheel zooms over; none: the wheel zooms nowhere.
    void setPage(QWidget* page) { mPage = page; }

Q_SIGNALS:
    void backPressed();
    void forwardPressed();
    // Whole wheel notches, positive away from the user (zoom in).
    void zoomSteps(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> mWindow;
    QPointer<QWidget> mPage;
    // Eighths of a degree not yet worth a notch: fine-grained wheels and touchpads send less.
    int mPendingDelta = 0;
};
