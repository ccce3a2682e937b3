/*
 * Implements a two-segment toggle drawn by hand on a checkable QAbstractButton. Each segment's
 * width comes from its word's advance plus padding, and segment splits the current width in
 * proportion to those widths. Painting, the hover tint and the mouse press all use that split. A
 * press records which segment it hit, and nextCheckState, which the base class calls when a click
 * completes, sets the check from that segment instead of flipping it. Keyboard toggles leave no
 * press recorded, so they flip the state.
 */
#include "SearchScopeSwitch.h"

#include "BrowserPalette.h"
#include "FontPoints.h"
#include "TesselColors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int TextPoints = 13;
constexpr int SidePadding = 12;
constexpr qreal Radius = 6;
// Room around the segments for the focus ring.
constexpr qreal RingRoom = 3;

// Takes the font by value, so the widget's own font is changed only by the setFont call in the
// constructor.
QFont switchFont(QFont font) {
    FontPoints::apply(font, TextPoints);
    font.setBold(true);
    return font;
}

} // namespace

SearchScopeSwitch::SearchScopeSwitch(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("switchSearchScope"));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFont(switchFont(font()));
    // paintEvent never draws the button's own text; it draws both segments' words itself.
    setText(allReleasesText());
    setAccessibleName(QStringLiteral("Search all releases"));
    setAccessibleDescription(
        QStringLiteral("Off: the search field searches this release. On: every release."));
    setToolTip(QStringLiteral("Search this release or every release on this computer"));
    // Starts at the natural size: both words, their padding and the ring margin.
    resize(sizeHint());
}

QString SearchScopeSwitch::thisReleaseText() {
    return QStringLiteral("This release");
}

QString SearchScopeSwitch::allReleasesText() {
    return QStringLiteral("All releases");
}

int SearchScopeSwitch::segmentWidth(int index) const {
    return fontMetrics().horizontalAdvance(index == 0 ? thisReleaseText() : allReleasesText()) +
           2 * SidePadding;
}

QSize SearchScopeSwitch::sizeHint() const {
    // For example, words 70 and 80 wide give (70+24)+(80+24)+6 = 204 wide by Height 30.
    return {segmentWidth(0) + segmentWidth(1) + int(2 * RingRoom), Height};
}

QRectF SearchScopeSwitch::segment(int index) const {
    // The two share the width in the proportion of their words, so a wider switch keeps both
    // centred.
    const qreal total = segmentWidth(0) + segmentWidth(1);
    // For example, at width 210 with segment widths 94 and 104: 3 + 204*94/198 ≈ 99.8. Segment 0
    // then spans 3 to 99.8 and segment 1 spans 99.8 to 207.
    const qreal left = RingRoom + (width() - 2 * RingRoom) * segmentWidth(0) / total;
    const QRectF whole = QRectF(rect()).adjusted(RingRoom, RingRoom, -RingRoom, -RingRoom);
    return index == 0 ? QRectF(whole.left(), whole.top(), left - whole.left(), whole.height())
                      : QRectF(left, whole.top(), whole.right() - left, whole.height());
}

void SearchScopeSwitch::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect()).adjusted(RingRoom, RingRoom, -RingRoom, -RingRoom);
    const QColor blue = BrowserPalette::brandBlue();
    // A darker blue used for the word not chosen and for the focus ring.
    const QColor deep = TesselColors::Darken(blue, 25);
    const int chosen = isChecked() ? 1 : 0;

    QPainterPath shape;
    shape.addRoundedRect(outline, Radius, Radius);
    // Clipping to the rounded outline keeps the square fills inside the corners.
    g.setClipPath(shape);
    g.fillRect(outline, BrowserPalette::searchPanel());
    g.fillRect(segment(chosen), blue);
    // No tint is drawn while the button is held down, so only the chosen fill shows.
    if (underMouse() && !isDown()) {
        // The segment a click would choose is tinted while the pointer is over it.
        const QPoint at = mapFromGlobal(QCursor::pos());
        // Anything left of segment 1, including the ring margin, counts as segment 0.
        const int hovered = segment(1).contains(at) ? 1 : 0;
        if (hovered != chosen) {
            QColor tint = blue;
            tint.setAlphaF(0.15);
            g.fillRect(segment(hovered), tint);
        }
    }
    g.setClipping(false);

    for (int index = 0; index < 2; ++index) {
        // The chosen word is drawn in the panel colour on blue, and the other word in deep blue on
        // the panel.
        g.setPen(index == chosen ? BrowserPalette::searchPanel() : deep);
        g.drawText(segment(index), Qt::AlignCenter,
                   index == 0 ? thisReleaseText() : allReleasesText());
    }
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(blue, 1.5));
    g.drawRoundedRect(outline, Radius, Radius);
    if (hasFocus()) {
        // The keyboard's place, plain to see on the white panel.
        g.setPen(QPen(deep, 2));
        // Drawn inside the ring room, outside the outline, so it never covers the segments.
        g.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Radius + 2, Radius + 2);
    }
}

void SearchScopeSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Right chooses all releases and Left chooses this release. Pressing the side already
        // chosen changes nothing, but the key is still accepted.
        const bool all = event->key() == Qt::Key_Right;
        if (isChecked() != all)
            setChecked(all); // raises toggled
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // The event is accepted, so Return does not propagate to the parent widgets.
        Q_EMIT searchRequested();
        return;
    }
    // Other keys keep the button's own handling; for Space, that handling toggles through
    // nextCheckState.
    QAbstractButton::keyPressEvent(event);
}

void SearchScopeSwitch::mousePressEvent(QMouseEvent* event) {
    // Recorded before the base class handles the press, because the click that follows reads it in
    // nextCheckState.
    mPressedSegment = segment(1).contains(event->position()) ? 1 : 0;
    QAbstractButton::mousePressEvent(event);
}

void SearchScopeSwitch::mouseMoveEvent(QMouseEvent* event) {
    // The mouse tracking set in the constructor makes moves arrive even when no button is held.
    update(); // the tint follows the pointer from one segment to the other
    QAbstractButton::mouseMoveEvent(event);
}

void SearchScopeSwitch::nextCheckState() {
    // -1 means no press was recorded, as for Space, so the state flips. After a press, the check
    // follows the pressed segment, so clicking the segment already chosen keeps it.
    if (mPressedSegment < 0)
        setChecked(!isChecked());
    else
        setChecked(mPressedSegment == 1);
    // Reset so that the next keyboard toggle flips the state.
    mPressedSegment = -1;
}

bool SearchScopeSwitch::hitButton(const QPoint& pos) const {
    // The whole widget, ring margin included, accepts clicks.
    return rect().contains(pos);
}
