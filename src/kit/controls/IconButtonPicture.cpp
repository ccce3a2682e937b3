/*
 * Renders an icon button into a premultiplied bitmap at the display's scale: a fill-coloured
 * rounded rectangle with the icon knocked out of it by brightness. A grey mask is painted first, a
 * black rectangle and then the icon on white. Each background pixel is then scaled by that mask's
 * inverted grey, so light icon pixels become holes and dark ones stay filled.
 */
#include "IconButtonPicture.h"

#include <QPainter>

#include <cmath>

namespace IconButtonPicture {

namespace {

QImage blankBitmap(QSizeF size, double scaleFactor) {
    // Points are cut to whole numbers before scaling: 40.7 points at scale 2 gives 80 pixels.
    QImage bitmap(int(std::ceil(int(size.width()) * scaleFactor)),
                  int(std::ceil(int(size.height()) * scaleFactor)),
                  QImage::Format_ARGB32_Premultiplied);
    bitmap.setDevicePixelRatio(scaleFactor);
    return bitmap;
}

} // namespace

QImage compose(QSizeF size, double scaleFactor, const QColor& fill, qint64 borderRadius,
               const QImage& icon, qint64 padding) {
    // !(scaleFactor > 0) also rejects NaN, which a plain <= 0 test would let through.
    if (size.width() < 1 || size.height() < 1 || !(scaleFactor > 0))
        return {};

    QImage background = blankBitmap(size, scaleFactor);
    background.fill(fill);

    // The mask: black where the button is opaque, white where it is cut away, greys between.
    QImage mask = blankBitmap(size, scaleFactor);
    mask.fill(Qt::white);
    {
        QPainter painter(&mask);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF whole(0, 0, int(size.width()), int(size.height()));
        // Half of borderRadius: 12 gives 6-point corners.
        const double radius = double(borderRadius) / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(whole, radius, radius);
        if (!icon.isNull()) {
            const QRectF target((whole.width() - icon.width() / scaleFactor) / 2.0,
                                (whole.height() - icon.height() / scaleFactor) / 2.0,
                                whole.width() - double(padding), whole.height() - double(padding));
            painter.drawImage(target, icon, QRectF(0, 0, icon.width(), icon.height()));
        }
    }

    for (int y = 0; y < background.height(); ++y) {
        const auto* maskLine = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(background.scanLine(y));
        for (int x = 0; x < background.width(); ++x) {
            // White mask pixels give opacity 0, black ones 255.
            const int opacity = 255 - qGray(maskLine[x]);
            const QRgb p = line[x];
            // Alpha is scaled with the colour channels, keeping the premultiplied pixels valid;
            // 200 at opacity 128 gives (25600 + 127)/255 = 100.
            const auto scaled = [opacity](int channel) { return (channel * opacity + 127) / 255; };
            line[x] =
                qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), scaled(qAlpha(p)));
        }
    }
    return background;
}

} // namespace IconButtonPicture
