#pragma once

#include <QRect>

// Where the search field and the page panel go when the first search docks the field under
// the breadcrumb. All in window coordinates.
namespace SearchDock {

struct Places {
    // The field's first stop: straight to the docked line, keeping its own left edge.
    QPoint rise;
    // Then it takes the breadcrumb's left edge and width, just below it, at its own height.
    QRect field;
    // The page panel keeps its columns and fills the rest of the window under the field; a
    // window too short for it leaves it no height, never a negative one.
    QRect panel;
};

Places place(const QRect& breadcrumb, const QRect& field, const QRect& panel, int windowHeight);

} // namespace SearchDock
