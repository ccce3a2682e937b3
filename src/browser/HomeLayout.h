#pragma once

#include <QRect>

// Where the controls of the loading and home panels go: centred on the page panel, whatever
// its size. All in window coordinates, whole points, divisions truncated.
namespace HomeLayout {

struct Sizes {
    int waitHeight = 0;
    QSize progress;
    int instructionsHeight = 0;
    QSize search;
};

struct Places {
    // The waiting text stands just above the centre line, the full width of the panel.
    QRect wait;
    // One bar height below the centre line, centred.
    QPoint progress;
    // The instructions and the search field under them, centred together, 20 points in.
    QRect instructions;
    // Never left of the panel, however narrow it is.
    QPoint search;
};

Places place(const QRect& panel, const Sizes& sizes);

} // namespace HomeLayout
