/*
 * Turns drags on the strip into signals. A press records the grip offset, each move emits the
 * tree's wanted right edge, and a release ends the drag. mGrip at -1 means no drag is in progress.
 */
#include "SidebarHandle.h"

#include <QMouseEvent>

SidebarHandle::SidebarHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sidebarHandle"));
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Contents width"));
}

void SidebarHandle::mousePressEvent(QMouseEvent* event) {
    // Presses of other buttons go to the base class and start no drag.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mGrip = event->position().toPoint().x();
    event->accept();
}

void SidebarHandle::mouseMoveEvent(QMouseEvent* event) {
    if (mGrip < 0)
        return;
    // The tree's edge runs through the middle of the handle.
    const int x = mapToParent(event->position().toPoint()).x() - mGrip + Width / 2;
    Q_EMIT dragged(x);
    event->accept();
}

void SidebarHandle::mouseReleaseEvent(QMouseEvent* event) {
    // The release of any button ends a drag in progress. A release with no drag in progress emits
    // nothing.
    if (mGrip < 0)
        return;
    mGrip = -1;
    Q_EMIT released();
    event->accept();
}
