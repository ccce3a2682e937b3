#pragma once

#include "BrandColours.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

// How a release row of the catalogue window is drawn: one white band, rounded at its two outer
// ends, on the window's blue; a selected row's band is a darker blue; a row that is downloading
// shows a progress bar in its last column. Kept apart from the window so what a row looks like
// can be checked on a canvas of its own.
namespace ReleaseRowPainter {

inline constexpr QRgb windowBlue = BrandColours::blue;
inline constexpr int columnCount = 4;
// The column that says where the release is, and holds the bar while it downloads.
inline constexpr int locationColumn = 3;

struct RowLook {
    bool selected = false;
    // The release is in the versions folder.
    bool local = false;
    // How far the row's download has come, 0 to 100; none when it is not downloading.
    std::optional<double> progress;
};

// The columns' widths in a list `total` wide, from what each column's widest text needs: the
// release, date and location columns take what they need up to an equal share, and the name
// column takes the rest, so a long name is cut short only when there is no room left.
QList<int> columnWidths(int total, const QList<int>& needed);

// Fills the cell of `column` (size `size`) with its part of the row's band.
void paintCellBackground(QPainter& g, QSize size, int column, const RowLook& look);

// Draws a cell's text at (x, y), bold, italic for a local release, cut short with an ellipsis
// where it does not fit. A remote row that is downloading shows no text, only its bar.
void paintCellText(QPainter& g, QSize size, const QString& text, int x, int y, const RowLook& look);

} // namespace ReleaseRowPainter
