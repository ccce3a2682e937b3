/*
 * Paints the badge and turns pointer and key input into its signals. Every setter only stores its
 * value and calls update(), so all drawing is worked out again in paintEvent: the fill (darkened
 * when disabled, shifted while a button is held), a hover outline, a focus ring, then the text at
 * a size fitted to the widget. The input handlers keep isMouseDown and isMouseOver for paintEvent
 * and emit Pressed, DoublePressed, MouseEnter and MouseExit.
 */
#include "TesselBadge.h"

#include "BadgeTextFit.h"
#include "FontPoints.h"
#include "TesselColors.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// How far the pressed and hover states move the fill, and how far a disabled badge darkens.
constexpr double feedbackShift = 45;
// Both are percentages of the HSV value: feedbackShift takes a value of 0.8 to 0.35, and
// disabledShift takes it to 0.05.
constexpr double disabledShift = 75;

// Lighter on a dark colour, darker on a light one, so the change always shows.
QColor contrasted(const QColor& color) {
    // IsDark splits at brightness 128: a grey of (200, 200, 200) scores 200, so it is darkened,
    // from value 0.78 to 0.33.
    return TesselColors::IsDark(color) ? TesselColors::Lighten(color, feedbackShift)
                                       : TesselColors::Darken(color, feedbackShift);
}

} // namespace

TesselBadge::TesselBadge(QWidget* parent) : QWidget(parent) {}

void TesselBadge::setBackgroundColor(const TesselColorPair& color) {
    mBackgroundColor = color;
    update();
}

void TesselBadge::setBold(bool bold) {
    mBold = bold;
    update();
}

void TesselBadge::setBorderRadius(qint64 borderRadius) {
    mBorderRadius = borderRadius;
    update();
}

void TesselBadge::setIsButton(bool isButton) {
    mIsButton = isButton;
    update();
}

void TesselBadge::setTakesKeyboardFocus(bool takes) {
    mTakesKeyboardFocus = takes;
    // NoFocus keeps Tab and clicks from giving the badge the focus, and keyPressEvent checks the
    // flag as well.
    setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void TesselBadge::keyPressEvent(QKeyEvent* event) {
    const bool pressKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter;
    // A modified key such as Shift+Space, or any other key, goes on to QWidget's handler.
    if (!mTakesKeyboardFocus || !isEnabled() || !pressKey || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    Q_EMIT Pressed();
    event->accept();
}

void TesselBadge::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TesselBadge::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TesselBadge::setIsPill(bool isPill) {
    mIsPill = isPill;
    update();
}

void TesselBadge::setItalic(bool italic) {
    mItalic = italic;
    update();
}

void TesselBadge::setText(const QString& text) {
    mText = text;
    update();
}

void TesselBadge::setTextColor(const TesselColorPair& color) {
    mTextColor = color;
    update();
}

void TesselBadge::setTextFont(const QString& family) {
    mTextFont = family;
    update();
}

void TesselBadge::setTextPadding(qint64 textPadding) {
    mTextPadding = textPadding;
    update();
}

void TesselBadge::setUnderline(bool underline) {
    mUnderline = underline;
    update();
}

bool TesselBadge::event(QEvent* event) {
    // Moving to a screen of another density changes the margins of the font fitting.
    if (event->type() == QEvent::ScreenChangeInternal)
        update();
    return QWidget::event(event);
}

void TesselBadge::mousePressEvent(QMouseEvent* event) {
    // Ignored, so a disabled badge's press reaches its parent and isMouseDown stays false.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    isMouseDown = true;
    update();
    event->accept();
}

void TesselBadge::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled())
        return;
    // The release point is not tested: letting go outside the badge still presses it.
    isMouseDown = false;
    update();
    Q_EMIT Pressed();
    event->accept();
}

// Qt sends a double click as press, release, double-click, release, and the second release still
// reaches mouseReleaseEvent, so a double click emits Pressed, DoublePressed, Pressed.
void TesselBadge::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!isEnabled())
        return;
    isMouseDown = false;
    update();
    Q_EMIT DoublePressed();
    event->accept();
}

void TesselBadge::enterEvent(QEnterEvent* event) {
    Q_UNUSED(event)
    if (!isEnabled())
        return;
    isMouseOver = true;
    update();
    Q_EMIT MouseEnter();
}

void TesselBadge::leaveEvent(QEvent* event) {
    Q_UNUSED(event)
    if (!isEnabled())
        return;
    isMouseOver = false;
    update();
    Q_EMIT MouseExit();
}

void TesselBadge::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), height());
    // arc is the corner diameter and radius half of it: a 120 x 30 pill gets radius 15 and fully
    // round ends, while a plain badge with the default 8 gets 4.
    const double arc = mIsPill ? std::min(bounds.width(), bounds.height()) : double(mBorderRadius);
    const double radius = arc / 2.0;

    if (mBackgroundColor) {
        // Disabled outranks pressed, and only a button shows the pressed shade; hover changes just
        // the outline.
        QColor fill = mBackgroundColor->resolved();
        if (!isEnabled())
            fill = TesselColors::Darken(fill, disabledShift);
        else if (isMouseDown && mIsButton)
            fill = contrasted(fill);
        g.setPen(Qt::NoPen);
        g.setBrush(fill);
        g.drawRoundedRect(bounds, radius, radius);

        if (isMouseOver && mIsButton && !isMouseDown) {
            // A pen twice the normal width, kept inside the badge so none of it is clipped.
            constexpr double outlineWidth = 2.0;
            g.setBrush(Qt::NoBrush);
            g.setPen(QPen(contrasted(fill), outlineWidth));
            // A 2-wide pen straddles its path, so insetting by 1 keeps the stroke between 0 and 2,
            // inside the edge; the radius shrinks by the same amount, never below 0.
            const double inset = outlineWidth / 2.0;
            g.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset),
                              std::max(0.0, radius - inset), std::max(0.0, radius - inset));
        }
    }

    if (mTakesKeyboardFocus && hasFocus()) {
        // The focus ring: white inside a dark line, so it shows on any fill and background.
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(QColor(0, 0, 0, 160), 1.0));
        g.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // The 2-wide white pen at inset 2 covers 1 to 3, just inside the dark 1-wide line at 0.5,
        // which covers 0 to 1.
        g.setPen(QPen(Qt::white, 2.0));
        g.drawRoundedRect(bounds.adjusted(2, 2, -2, -2), std::max(0.0, radius - 2),
                          std::max(0.0, radius - 2));
    }

    // Must come before the metrics below, which read the painter's font.
    setFontSize(g);
    QColor ink = mTextColor ? mTextColor->resolved() : palette().color(QPalette::WindowText);
    if (!isEnabled())
        ink = TesselColors::Darken(ink, disabledShift);
    const QFontMetricsF metrics(g.font(), this);
    const double textWidth = metrics.horizontalAdvance(mText);
    // The line box is centred vertically: height 30, metrics height 18 and ascent 14 give a
    // baseline at 20; x centres the advance in the same way.
    const double baseline = metrics.ascent() + (bounds.height() - metrics.height()) / 2.0;
    g.setPen(ink);
    g.setBrush(Qt::NoBrush);
    g.drawText(QPointF((bounds.width() - textWidth) / 2.0, baseline), mText);
}

void TesselBadge::setFontSize(QPainter& g) {
    QFont font = this->font();
    if (!mTextFont.isEmpty())
        font.setFamily(mTextFont);
    font.setBold(mBold);
    font.setItalic(mItalic);
    font.setUnderline(mUnderline);

    const QSizeF size(width(), height());
    // Each trial size is applied to the same font copy, so after fitFontSize returns, the chosen
    // size is applied once more before the painter gets the font.
    const auto measure = [&](double points) {
        FontPoints::apply(font, points, this);
        const QFontMetricsF metrics(font, this);
        return QSizeF(metrics.horizontalAdvance(mText), metrics.height());
    };
    const double points = BadgeTextFit::fitFontSize(
        size, BadgeTextFit::margins(size, devicePixelRatioF(), mTextPadding, mIsPill), measure);
    FontPoints::apply(font, points, this);
    g.setFont(font);
}
