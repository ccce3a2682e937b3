#include "IconDocument.h"

#include "Errors.h"

#include <QColor>
#include <QFile>
#include <QPainter>

#include <climits>
#include <cmath>

namespace IconDocument {

nlohmann::ordered_json load(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(
            QStringLiteral("The icon document %1 is missing from the program.").arg(resourcePath));
    const QByteArray text = file.readAll();
    try {
        return nlohmann::ordered_json::parse(text.constBegin(), text.constEnd());
    } catch (const nlohmann::json::exception& error) {
        throw RuntimeError(QStringLiteral("The icon document %1 is not valid JSON: %2")
                               .arg(resourcePath, QString::fromUtf8(error.what())));
    }
}

const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const QString& key) {
    if (object.is_object()) {
        const auto found = object.find(key.toStdString());
        if (found != object.end())
            return *found;
    }
    throw KeyNotFoundError(QStringLiteral("The icon document has no entry '%1'.").arg(key));
}

QStringList keys(const nlohmann::ordered_json& object) {
    QStringList names;
    if (!object.is_object())
        return names;
    names.reserve(static_cast<qsizetype>(object.size()));
    for (const auto& entry : object.items())
        names.append(QString::fromStdString(entry.key()));
    return names;
}

int truncatedPixels(double size) {
    if (!(size > 0))
        return 0;
    if (size >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(std::trunc(size));
}

QImage tint(const QImage& picture, const QColor& colour) {
    const int width = picture.width();
    const int height = picture.height();

    QImage mask(width, height, QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        QPainter painter(&mask);
        painter.drawImage(0, 0, picture);
    }

    QImage tinted(width, height, QImage::Format_ARGB32);
    const QRgb flat = colour.rgba();
    for (int y = 0; y < height; ++y) {
        const QRgb* maskLine = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int opacity = 255 - qGray(maskLine[x]);
            const int alpha = (qAlpha(flat) * opacity + 127) / 255;
            line[x] = qRgba(qRed(flat), qGreen(flat), qBlue(flat), alpha);
        }
    }
    return tinted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage finish(const QImage& picture, const std::optional<QColor>& colour) {
    if (!colour || picture.isNull())
        return picture;
    return tint(picture, *colour);
}

} // namespace IconDocument
