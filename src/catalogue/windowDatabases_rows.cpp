// Drawing the rows of listVersions: each cell is drawn by ReleaseRowPainter from what its row
// shows (selected, local, downloading).
#include "CatalogueTexts.h"
#include "ListBox.h"
#include "ReleaseRowPainter.h"
#include "windowDatabases.h"

#include <QPainter>

namespace {

// A row counts as local when its location cell shows exactly the local location text. Its progress
// comes from the location cell's tag, which showProgress sets and rowFinished clears.
ReleaseRowPainter::RowLook lookOf(const ListBox& list, int row) {
    return {list.isSelected(row),
            list.cellText(row, windowDatabases::LocationColumn) ==
                ReleaseRecord::locationText(true),
            CatalogueTexts::progressOf(list.cellTag(row, windowDatabases::LocationColumn))};
}

} // namespace

bool windowDatabases::listVersions_PaintCellBackground(QPainter& g, QSize size, int row,
                                                       int column) {
    // Rows past the end, such as the empty area below the last row, are filled with the plain
    // background colour and are not handed to the row painter.
    if (row < 0 || row >= listVersions->rowCount()) {
        g.fillRect(QRect(QPoint(0, 0), size), QColor::fromRgb(BackgroundColor));
        return true;
    }
    ReleaseRowPainter::paintCellBackground(g, size, column, lookOf(*listVersions, row));
    return true;
}

bool windowDatabases::listVersions_PaintCellText(QPainter& g, QSize size, int row, int column,
                                                 int x, int y) {
    // Outside the rows there is no text to draw, so it returns false instead of painting.
    if (row < 0 || row >= listVersions->rowCount())
        return false;
    ReleaseRowPainter::paintCellText(g, size, listVersions->cellText(row, column), x, y,
                                     lookOf(*listVersions, row));
    return true;
}
