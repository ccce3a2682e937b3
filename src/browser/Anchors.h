#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Places controls the way a form designer's anchors do: each control keeps its distance to
// the parent's edges it is anchored to, measured in the parent's design size, and stretches
// when anchored to both opposite edges.
class Anchors {
public:
    explicit Anchors(QSize designParentSize) : mDesignParent(designParentSize) {}

    // The rectangle for a control designed at `design` with these anchors in a parent of `size`.
    static QRect place(const QRect& design, Qt::Edges edges, QSize designParent, QSize size);

    void add(QWidget* control, const QRect& design, Qt::Edges edges);
    // Takes the control's present geometry as its design place for the present parent size,
    // for a control that code has moved for good.
    void rebase(QWidget* control, QSize parentSize) { rebase(control, QRect({}, parentSize)); }
    void apply(QSize parentSize) const { apply(QRect({}, parentSize)); }
    // The same within `area` of the parent: a window whose top holds a menu bar lays its
    // content out below it, and design places count from the area's top-left corner.
    void rebase(QWidget* control, const QRect& area);
    void apply(const QRect& area) const;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        Qt::Edges edges;
    };
    QSize mDesignParent;
    QList<Entry> mEntries;
};
