/*
 * Computes the docked layout from the current rectangles. y is the line just below the breadcrumb,
 * and the field's height sets where the panel begins.
 */
#include "SearchDock.h"

#include <algorithm>

SearchDock::Places SearchDock::place(const QRect& breadcrumb, const QRect& field,
                                     const QRect& panel, int windowHeight) {
    const int y = breadcrumb.top() + breadcrumb.height();
    const int panelTop = y + field.height();
    Places places;
    places.rise = QPoint(field.x(), y);
    places.field = QRect(breadcrumb.left(), y, breadcrumb.width(), field.height());
    // For example, breadcrumb top 10 and height 30, field height 40, window height 500: y is 40,
    // the panel top is 80 and the panel height is 420.
    places.panel = QRect(panel.x(), panelTop, panel.width(), std::max(0, windowHeight - panelTop));
    return places;
}
