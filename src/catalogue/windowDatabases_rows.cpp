// Drawing the rows of listVersions: each release is one white band, rounded at its two outer
// ends, on the window's blue; a selected row's band is a darker blue; a downloading row shows a
// progress bar in its last column instead.
#include "CatalogueTexts.h"
#include "ListBox.h"
#include "TesselColors.h"
#include "windowDatabases.h"

#include <QPainter>

namespace {

constexpr int bandInset = 2;
constexpr int arc = 16;
constexpr QRgb unselectedBand = 0xFFFFFF;
constexpr QRgb selectedText = 0xFFFFFE;
constexpr QRgb unselectedText = 0x333333;

void fillRounded(QPainter& g, const QRectF& rect, const QColor& colour) {
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    // The arcs are 16 wide and high, so the corner radius is half of that.
    g.drawRoundedRect(rect, arc / 2.0, arc / 2.0);
}

} // namespace

bool windowDatabases::listVersions_PaintCellBackground(QPainter& g, QSize size, int row,
                                                       int column) {
    const QColor blue = QColor::fromRgb(BackgroundColor);
    g.fillRect(QRect(QPoint(0, 0), size), blue);
    if (row < 0 || row >= listVersions->rowCount())
        return true;

    g.setRenderHint(QPainter::Antialiasing);
    const QColor band = listVersions->isSelected(row) ? TesselColors::Darken(blue, 20)
                                                      : QColor::fromRgb(unselectedBand);
    const int width = size.width();
    const int height = size.height() - 2 * bandInset;
    // The first and last cells overhang by one arc into their neighbour, so the inner
    // corners are cut off and the row reads as one band.
    if (column == 0)
        fillRounded(g, QRectF(0, bandInset, width + arc, height), band);
    else if (column == ColumnCount - 1)
        fillRounded(g, QRectF(-arc, bandInset, width + arc, height), band);
    else
        g.fillRect(QRect(0, bandInset, width, height), band);

    if (column == LocationColumn) {
        if (const auto percent =
                CatalogueTexts::progressOf(listVersions->cellTag(row, LocationColumn))) {
            const QRectF whole(0, 0, width, size.height());
            fillRounded(g, whole, Qt::white);
            if (*percent > 0)
                fillRounded(g, QRectF(0, 0, width * *percent / 100.0, size.height()), blue);
            g.setPen(QPen(Qt::white, 1));
            g.setBrush(Qt::NoBrush);
            g.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), arc / 2.0, arc / 2.0);
        }
    }
    return true;
}

bool windowDatabases::listVersions_PaintCellText(QPainter& g, QSize size, int row, int column,
                                                 int x, int y) {
    if (row < 0 || row >= listVersions->rowCount())
        return false;
    QFont font = g.font();
    font.setBold(true);
    const bool local =
        listVersions->cellText(row, LocationColumn) == ReleaseRecord::locationText(true);
    font.setItalic(local);
    // A remote row that is downloading shows only its progress bar.
    if (!local && CatalogueTexts::progressOf(listVersions->cellTag(row, LocationColumn)))
        return true;

    g.setFont(font);
    g.setPen(QColor::fromRgb(listVersions->isSelected(row) ? selectedText : unselectedText));
    const QFontMetrics metrics(font);
    g.drawText(
        x, y,
        metrics.elidedText(listVersions->cellText(row, column), Qt::ElideRight, size.width() - x));
    return true;
}
