/*
 * Works out, without touching any widget, where the loading and home controls go for a panel
 * rectangle and the controls' sizes.
 */
#include "HomeLayout.h"

#include <algorithm>

HomeLayout::Places HomeLayout::place(const QRect& r, const Sizes& sizes) {
    const int centreY = r.top() + r.height() / 2;
    Places places;
    places.wait = QRect(r.left(), centreY - sizes.waitHeight, r.width(), sizes.waitHeight);
    places.progress = QPoint((r.width() - sizes.progress.width()) / 2 + r.left(),
                             centreY + sizes.progress.height());
    // Example: panel (0, 0, 800, 600), instructions 40 high, search 60 high: the centre is 300,
    // the instructions top is 300 - 50 = 250, and the search sits at y 290.
    const int instructionsTop = centreY - (sizes.instructionsHeight + sizes.search.height()) / 2;
    places.instructions =
        QRect(r.left() + 20, instructionsTop, r.width() - 40, sizes.instructionsHeight);
    places.search = QPoint(std::max(r.left(), (r.width() - sizes.search.width()) / 2 + r.left()),
                           instructionsTop + sizes.instructionsHeight);
    return places;
}
