/*
 * Turns left-button mouse events into the gesture calls a subclass overrides, and reports size
 * changes. The mouse handlers forward to Event_MouseDown, Event_MouseDrag and Event_MouseUp only
 * while mTrackingPress holds, which a kept press sets. Each press schedules a named deferred
 * long-press call that any movement or release cancels, and it shifts the earlier record into
 * mPointerLastData, where double presses are measured. Opening, every paint and
 * internal_ResizeDelegate compare the size with lastSize to raise Resized.
 */
#include "TesselControlCanvas.h"

#include "Clock.h"
#include "DeferredCalls.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// One name for the pending long press, so schedule and both cancels address the same call.
constexpr const char* longPressCall = "longPress";

// The painting surface in points: widgets measure themselves in points, pictures in pixels.
QSizeF logicalSize(const QPaintDevice* device) {
    if (device->devType() == QInternal::Widget)
        return QSizeF(device->width(), device->height());
    // Otherwise pixels are divided by the ratio: a 200 x 100 pixel image at ratio 2 measures 100 x
    // 50 points.
    const double ratio = device->devicePixelRatioF();
    return QSizeF(device->width() / ratio, device->height() / ratio);
}

} // namespace

TesselControlCanvas::TesselControlCanvas(QWidget* parent) : QWidget(parent) {}

QImage TesselControlCanvas::BitmapForCaching(double width, double height, QPointF unused,
                                             const QWidget* canvas) {
    Q_UNUSED(unused)
    if (!canvas)
        return {};
    const double scale = canvas->window()->devicePixelRatioF();
    // Sizes truncate to whole points before scaling: 7.9 points at scale 1.5 become 11 pixels, and
    // under 1 point gives a null image.
    const int pointsWide = int(width);
    const int pointsHigh = int(height);
    if (pointsWide <= 0 || pointsHigh <= 0)
        return {};
    QImage bitmap(int(std::ceil(pointsWide * scale)), int(std::ceil(pointsHigh * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    bitmap.setDevicePixelRatio(scale);
    // A new QImage's pixels are uninitialised, hence the fill.
    bitmap.fill(Qt::transparent);
    return bitmap;
}

QImage TesselControlCanvas::ColorizeImage(const QImage& picture, const QColor& color) {
    if (picture.isNull())
        return {};
    // Straight, unpremultiplied ARGB, so an alpha of 128 tinted red is stored as 0x80FF0000.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());
    result.setDevicePixelRatio(picture.devicePixelRatio());
    // The source's alpha becomes the result's alpha, whatever the colour's own alpha was.
    const QRgb flat = color.rgb();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            out[x] = (flat & 0x00FFFFFFu) | (QRgb(qAlpha(in[x])) << 24);
    }
    return result;
}

void TesselControlCanvas::DrawGradient(QPainter& g, const QColor& startColor,
                                       const QColor& endColor, bool vertical) {
    const QSizeF size = logicalSize(g.device());
    g.save();
    QLinearGradient gradient(QPointF(0, 0),
                             vertical ? QPointF(0, size.height()) : QPointF(size.width(), 0));
    gradient.setColorAt(0, startColor);
    gradient.setColorAt(1, endColor);
    g.fillRect(QRectF(QPointF(0, 0), size), gradient);
    g.setBrush(Qt::NoBrush);
    g.restore();
}

void TesselControlCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mTrackingPress = Event_MouseDown(event->position());
    // A press the subclass refused is left unaccepted, so it can reach the parent.
    event->setAccepted(mTrackingPress);
}

void TesselControlCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!mTrackingPress || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    Event_MouseDrag(event->position());
}

void TesselControlCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mTrackingPress) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the gesture calls, so later moves without a new press pass to QWidget.
    mTrackingPress = false;
    Event_MouseUp(event->position());
}

void TesselControlCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs at every show; the flag limits Opening to the first.
    if (!mOpened) {
        mOpened = true;
        Event_Opening();
    }
}

void TesselControlCanvas::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter g(this);
    Event_Paint(g);
}

bool TesselControlCanvas::Event_MouseDown(QPointF position) {
    // A refused press returns before touching the records, so the earlier press stays the
    // reference for a double press.
    if (PointerDown(position))
        return false;
    mPointerLastData = std::move(mPointerData);
    PressRecord record;
    record.downTime = double(Clock::microseconds());
    record.downPos = position;
    mPointerData = record;
    longPress_Position = position;
    DeferredCalls::schedule(this, longPressCall, longPressMilliseconds,
                            [this] { internal_LongPressDelegate(); });
    return true;
}

void TesselControlCanvas::Event_MouseDrag(QPointF position) {
    // Any movement at all, however small, rules out a long press.
    DeferredCalls::cancel(this, longPressCall);
    if (!mPointerData)
        return;
    const QPointF offset = position - mPointerData->downPos;
    // A move of (6, 8) is exactly 10 and not yet a drag; (6, 9), about 10.8, is. isDrag then stays
    // set for the rest of the press.
    if (std::hypot(offset.x(), offset.y()) > dragDistance) {
        mPointerData->isDrag = true;
        PointerDrag(position);
    }
}

void TesselControlCanvas::Event_MouseUp(QPointF position) {
    DeferredCalls::cancel(this, longPressCall);
    // Answering true also skips the double-press check and leaves upTime and upPos unset.
    if (PointerUp(position))
        return;
    const double now = double(Clock::microseconds());
    // Measured from the previous press's mouse-down, so a slow second click still counts when
    // the first went down recently enough.
    const bool isDoublePress =
        mPointerLastData && mPointerData && !mPointerData->isDrag &&
        (now - mPointerLastData->downTime) / 1000.0 < doublePressMilliseconds;
    // Presses going down at 0 ms and 400 ms, with the second released at 450 ms, give 450 < 500: a
    // double press, which skips the click.
    if (isDoublePress) {
        PointerDoublePress(position);
        return;
    }
    if (!mPointerData)
        return;
    mPointerData->upTime = now;
    mPointerData->upPos = position;
    // A release at 1000 ms or later raises no click.
    if (!mPointerData->isDrag && (now - mPointerData->downTime) / 1000.0 < longPressMilliseconds)
        internal_PressDelegate();
}

void TesselControlCanvas::Event_Opening() {
    Opening();
    // Recorded after Opening, so the first paint at this size raises no Resized.
    lastSize = QSizeF(width(), height());
}

void TesselControlCanvas::Event_Paint(QPainter& g) {
    Paint(g);
    const QSizeF painted = logicalSize(g.device());
    if (painted != lastSize) {
        lastSize = painted;
        Resized();
    }
}

void TesselControlCanvas::internal_LongPressDelegate() {
    PointerLongPress(longPress_Position);
}

void TesselControlCanvas::internal_PressDelegate() {
    // upPos was set just before, in Event_MouseUp.
    PointerPress(mPointerData->upPos.value_or(QPointF()));
}

void TesselControlCanvas::internal_ResizeDelegate() {
    // lastSize is empty until the control first opens, so polling before then does nothing.
    if (lastSize.isEmpty())
        return;
    const QSizeF current(width(), height());
    if (current == lastSize)
        return;
    lastSize = current;
    update();
    Resized();
}
