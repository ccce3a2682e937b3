#pragma once

#include <QWidget>

// The thin strip between the browser window's tree and its page that widens or narrows the
// tree when dragged, as a splitter's handle does. It reports where the drag wants the tree's
// right edge, in its parent's coordinates, and when the drag ends.
class SidebarHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 6;

    explicit SidebarHandle(QWidget* parent);

Q_SIGNALS:
    void dragged(int sidebarRight);
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where in the handle the drag took hold.
    int mGrip = -1;
};
