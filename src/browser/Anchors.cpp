/*
 * Lays out child controls from their design rectangles. add records each control with its
 * rectangle and anchored edges, and apply moves every control that still exists to the rectangle
 * that place computes for the present parent area. rebase runs place in reverse, so a control's
 * present geometry becomes its new design rectangle. The design parent size is fixed at
 * construction.
 */
#include "Anchors.h"

QRect Anchors::place(const QRect& design, Qt::Edges edges, QSize designParent, QSize size) {
    // Gaps are measured in the design parent. With a design parent 400 wide and a control at x 10,
    // 100 wide, rightGap is 290. Anchored right only at width 600, it moves to x = 600 − 290 − 100
    // = 210. Anchored left and right, it stretches to width 600 − 290 − 10 = 300.
    const int rightGap = designParent.width() - (design.x() + design.width());
    const int bottomGap = designParent.height() - (design.y() + design.height());
    int x = design.x();
    int width = design.width();
    if (edges.testFlag(Qt::RightEdge)) {
        if (edges.testFlag(Qt::LeftEdge))
            width = size.width() - rightGap - x;
        else
            x = size.width() - rightGap - width;
    }
    int y = design.y();
    int height = design.height();
    if (edges.testFlag(Qt::BottomEdge)) {
        if (edges.testFlag(Qt::TopEdge))
            height = size.height() - bottomGap - y;
        else
            y = size.height() - bottomGap - height;
    }
    // A parent narrower than the design gaps allow would give a negative size; it is clamped to
    // zero.
    return {x, y, std::max(0, width), std::max(0, height)};
}

void Anchors::add(QWidget* control, const QRect& design, Qt::Edges edges) {
    // Adding a control twice keeps both entries; apply sets the geometry for each, so the last one
    // added wins.
    mEntries.append({control, design, edges});
}

void Anchors::rebase(QWidget* control, const QRect& area) {
    // Solves place backwards for the design rectangle. In the example at width 600, a
    // right-anchored control now at x 210, 100 wide, has rightGap 290, so its design x becomes 400
    // − 290 − 100 = 10.
    const QSize parentSize = area.size();
    for (Entry& entry : mEntries) {
        if (entry.control != control)
            continue;
        // The design place that `place` turns into the present geometry at this size.
        const QRect now = control->geometry().translated(-area.topLeft());
        QRect design = now;
        if (entry.edges.testFlag(Qt::RightEdge)) {
            const int rightGap = parentSize.width() - (now.x() + now.width());
            if (entry.edges.testFlag(Qt::LeftEdge))
                design.setWidth(mDesignParent.width() - rightGap - now.x());
            else
                design.moveLeft(mDesignParent.width() - rightGap - now.width());
        }
        if (entry.edges.testFlag(Qt::BottomEdge)) {
            const int bottomGap = parentSize.height() - (now.y() + now.height());
            if (entry.edges.testFlag(Qt::TopEdge))
                design.setHeight(mDesignParent.height() - bottomGap - now.y());
            else
                design.moveTop(mDesignParent.height() - bottomGap - now.height());
        }
        entry.design = design;
    }
}

void Anchors::apply(const QRect& area) const {
    // QPointer turns null once a control is destroyed, so deleted controls are skipped.
    for (const Entry& entry : mEntries)
        if (entry.control)
            entry.control->setGeometry(place(entry.design, entry.edges, mDesignParent, area.size())
                                           .translated(area.topLeft()));
}
