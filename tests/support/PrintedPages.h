/*
 * Extracts the pictures embedded in a PDF by scanning its bytes as Latin-1 text for image
 * dictionaries followed by a stream. JPEG and deflated RGB images are decoded into QImages in file
 * order. meanLightness reduces a picture to one grey level, so tests can tell blank, dark and
 * light sheets apart.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QtEndian>

#include <vector>

// The pictures of a PDF the viewer printed: it draws each sheet as one picture, so they show
// what the paper shows. Reads what Qt's PDF writer makes (JPEG, or deflated RGB pixels).
namespace PrintedPages {

inline std::vector<QImage> pictures(const QByteArray& pdf) {
    std::vector<QImage> found;
    // The non-greedy capture keeps one dictionary per match; the stream data begins right after
    // the line break that follows stream.
    static const QRegularExpression image(
        QStringLiteral("/Subtype\\s*/Image(.*?)>>\\s*stream\\r?\\n"),
        QRegularExpression::DotMatchesEverythingOption);
    // Latin-1 maps each byte to one character, so offsets in text equal byte offsets in pdf.
    const QString text = QString::fromLatin1(pdf);
    for (auto match = image.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        const QString dictionary = next.captured(1);
        const qsizetype start = next.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", start);
        // A stream with no endstream ends the search, and the pictures found before it are still
        // returned.
        if (end < 0)
            break;
        const QByteArray data = pdf.mid(start, end - start);
        const auto number = [&](const char* key) {
            const QRegularExpression field(QStringLiteral("/%1\\s+(\\d+)").arg(QLatin1String(key)));
            return field.match(dictionary).captured(1).toInt();
        };
        const int width = number("Width");
        const int height = number("Height");
        if (dictionary.contains(QLatin1String("/DCTDecode"))) {
            found.push_back(QImage::fromData(data, "JPEG"));
        } else if (dictionary.contains(QLatin1String("/FlateDecode")) &&
                   dictionary.contains(QLatin1String("/DeviceRGB"))) {
            // qUncompress expects a four-byte big-endian size before the zlib data, so the
            // expected size is prepended: a 100 by 50 RGB picture gives 15000.
            QByteArray sized(4, '\0');
            qToBigEndian<quint32>(quint32(width) * quint32(height) * 3, sized.data());
            const QByteArray pixels = qUncompress(sized + data);
            // A picture whose inflated size differs from width times height times 3 is skipped;
            // copy detaches the image from the temporary pixel buffer.
            if (pixels.size() == qsizetype(width) * height * 3)
                found.push_back(QImage(reinterpret_cast<const uchar*>(pixels.constData()), width,
                                       height, width * 3, QImage::Format_RGB888)
                                    .copy());
        }
    }
    return found;
}

// The mean lightness of a picture, 0 (black) to 255 (white).
inline int meanLightness(const QImage& picture) {
    // -1 lies outside 0 to 255, so a missing picture cannot pass for a black one.
    if (picture.isNull())
        return -1;
    // Scaling to 64 by 64 averages over 4096 pixels whatever the sheet's size.
    const QImage small = picture.scaled(64, 64).convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            sum += qGray(small.pixel(x, y));
    return int(sum / (small.width() * small.height()));
}

} // namespace PrintedPages
