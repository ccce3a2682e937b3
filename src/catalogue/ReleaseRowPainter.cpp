#include "ReleaseRowPainter.h"

#include "TesselColors.h"

#include <QPainter>

#include <algorithm>

namespace ReleaseRowPainter {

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

QList<int> columnWidths(int total, const QList<int>& needed) {
    const int share = total / columnCount;
    QList<int> widths(columnCount, share);
    int rest = total;
    for (int column = 1; column < columnCount; ++column) {
        widths[column] = std::clamp(column < needed.size() ? needed[column] : share, 0, share);
        rest -= widths[column];
    }
    widths[0] = rest;
    return widths;
}

void paintCellBackground(QPainter& g, QSize size, int column, const RowLook& look) {
    const QColor blue = QColor::fromRgb(windowBlue);
    g.fillRect(QRect(QPoint(0, 0), size), blue);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor band =
        look.selected ? TesselColors::Darken(blue, 20) : QColor::fromRgb(unselectedBand);
    const int width = size.width();
    const int height = size.height() - 2 * bandInset;
    // The first and last cells overhang by one arc into their neighbour, so the inner
    // corners are cut off and the row reads as one band.
    if (column == 0)
        fillRounded(g, QRectF(0, bandInset, width + arc, height), band);
    else if (column == columnCount - 1)
        fillRounded(g, QRectF(-arc, bandInset, width + arc, height), band);
    else
        g.fillRect(QRect(0, bandInset, width, height), band);

    if (column == locationColumn && look.progress) {
        const QRectF whole(0, 0, width, size.height());
        fillRounded(g, whole, Qt::white);
        if (*look.progress > 0)
            fillRounded(g, QRectF(0, 0, width * *look.progress / 100.0, size.height()), blue);
        g.setPen(QPen(Qt::white, 1));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), arc / 2.0, arc / 2.0);
    }
}

void paintCellText(QPainter& g, QSize size, const QString& text, int x, int y,
                   const RowLook& look) {
    QFont font = g.font();
    font.setBold(true);
    font.setItalic(look.local);
    // A remote row that is downloading shows only its progress bar.
    if (!look.local && look.progress)
        return;

    g.setFont(font);
    g.setPen(QColor::fromRgb(look.selected ? selectedText : unselectedText));
    const QFontMetrics metrics(font);
    g.drawText(x, y, metrics.elidedText(text, Qt::ElideRight, size.width() - x));
}

} // namespace ReleaseRowPainter
