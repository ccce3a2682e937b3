#include "SymbolSuggestions.h"

#include "FontPoints.h"
#include "SearchResultRows.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int TextMargin = 10;
constexpr int ColumnGap = 12;
constexpr int NamePoints = 14;
constexpr int DetailPoints = 12;

} // namespace

SymbolSuggestions::SymbolSuggestions(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Names"));
    setCursor(Qt::PointingHandCursor);
}

void SymbolSuggestions::setHits(std::vector<SymbolHit> hits) {
    mHits = std::move(hits);
    mChosen = -1;
    update();
}

void SymbolSuggestions::moveChoice(int rows) {
    const int last = int(mHits.size()) - 1;
    mChosen = std::clamp(mChosen + rows, -1, last);
    // The chosen row is what a screen reader hears.
    setAccessibleDescription(mChosen < 0 ? QString() : mHits[std::size_t(mChosen)].name);
    update();
}

void SymbolSuggestions::setDark(bool dark) {
    mDark = dark;
    update();
}

void SymbolSuggestions::placeUnder(const QRect& field, int bottom) {
    const int room = std::max(0, (bottom - field.bottom() - 1) / RowHeight);
    const int rows = std::min(int(mHits.size()), room);
    setGeometry(field.left(), field.bottom() + 1, field.width(), rows * RowHeight);
}

void SymbolSuggestions::paintEvent(QPaintEvent*) {
    QPainter g(this);
    QFont nameFont = font();
    FontPoints::apply(nameFont, NamePoints);
    nameFont.setBold(true);
    QFont detailFont = font();
    FontPoints::apply(detailFont, DetailPoints);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);

    for (int row = 0; row * RowHeight < height() && row < int(mHits.size()); ++row) {
        const SymbolHit& hit = mHits[std::size_t(row)];
        const bool chosen = row == mChosen;
        const QRect band(0, row * RowHeight, width(), RowHeight);
        g.fillRect(band, SearchResultRows::background(row, chosen, mDark));

        // The name keeps at least half the row; the kind and page take what is left, right
        // aligned, so the names line up down the list.
        const int room = width() - 2 * TextMargin;
        const QString detail = SearchResultRows::nameLine(
            hit.kind, hit.pageName, hit.otherRelease ? hit.releaseName : QString());
        // Elided to the room it may take, then measured as shown: eliding at the name's own
        // advance would cut a name that fits, by the rounding of that advance.
        const QString shownName = nameMetrics.elidedText(
            hit.name, Qt::ElideMiddle,
            std::max(room / 2, room - ColumnGap - detailMetrics.horizontalAdvance(detail)));
        const int nameWidth = nameMetrics.horizontalAdvance(shownName);
        g.setFont(nameFont);
        g.setPen(SearchResultRows::nameColour(chosen, mDark));
        g.drawText(QRect(band.left() + TextMargin, band.top(), nameWidth, RowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, shownName);
        const int detailLeft = band.left() + TextMargin + nameWidth + ColumnGap;
        const int detailWidth = std::max(0, band.right() - TextMargin - detailLeft);
        g.setFont(detailFont);
        g.setPen(SearchResultRows::parentColour(chosen, mDark));
        g.drawText(QRect(detailLeft, band.top(), detailWidth, RowHeight),
                   Qt::AlignRight | Qt::AlignVCenter,
                   detailMetrics.elidedText(detail, Qt::ElideRight, detailWidth));
    }
    // A hairline keeps the list apart from the page under it.
    g.setPen(SearchResultRows::parentColour(false, mDark));
    g.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SymbolSuggestions::mouseReleaseEvent(QMouseEvent* event) {
    const int row = int(event->position().y()) / RowHeight;
    if (event->button() == Qt::LeftButton && row >= 0 && row < int(mHits.size()))
        Q_EMIT rowClicked(row);
}
