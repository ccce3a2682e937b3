/*
 * Reads the compiled-in icon documents and finds things in them without parsing all of them at
 * once. The scanner functions work on raw bytes: skipSpace, endOfString and endOfValue step from
 * one offset to the next, and topLevelValue chains them to cut out a single top-level member. The
 * nlohmann functions then parse only the piece that is needed. The last part turns a rendered
 * picture into pixels: sizes become whole pixels, and a glyph becomes a tint mask.
 */
#include "IconDocument.h"

#include "Errors.h"

#include <QColor>
#include <QFile>
#include <QPainter>

#include <climits>
#include <cmath>

namespace IconDocument {

namespace {

QByteArray readResource(const QString& resourcePath) {
    QFile file(resourcePath);
    // The path names a Qt resource, so a failure to open means the document was not built into the
    // program, not that a file is missing on disk.
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(
            QStringLiteral("The icon document %1 is missing from the program.").arg(resourcePath));
    return file.readAll();
}

bool isSpace(char c) {
    // These are the only whitespace characters JSON allows between tokens.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(QByteArrayView text, qsizetype at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// Just past the string that opens at `at`, or -1 when it does not end.
qsizetype endOfString(QByteArrayView text, qsizetype at) {
    // `at` is the opening quote. A backslash skips the character after it, so an escaped quote
    // does not end the string. For example, with `"a\"b"` at offset 0, the scan skips offset 3 and
    // returns 6.
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return -1;
}

// Just past the value that starts at `at`, or -1 when it does not end.
qsizetype endOfValue(QByteArrayView text, qsizetype at) {
    if (at >= text.size())
        return -1;
    if (text[at] == '"')
        return endOfString(text, at);
    if (text[at] != '{' && text[at] != '[') {
        // A number, true, false or null runs to the next separator.
        while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
               !isSpace(text[at]))
            ++at;
        return at;
    }
    // Braces and brackets share one depth counter. Strings are jumped over whole, so a `}` inside
    // a string is not counted.
    int depth = 0;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = endOfString(text, i);
            if (i < 0)
                return -1;
            // endOfString returns the offset just past the quote, and the loop's ++i would step
            // one further, so this step back keeps the next character from being skipped.
            --i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

// The text of a key as the parser would read it.
std::optional<std::string> keyText(QByteArrayView quoted) {
    const QByteArrayView inner = quoted.sliced(1, quoted.size() - 2);
    if (!inner.contains('\\'))
        return std::string(inner.data(), std::size_t(inner.size()));
    try {
        return nlohmann::json::parse(quoted.begin(), quoted.end()).get<std::string>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

nlohmann::ordered_json load(const QString& resourcePath) {
    const QByteArray text = readResource(resourcePath);
    try {
        // ordered_json keeps members in document order, which is what keys() reports.
        return nlohmann::ordered_json::parse(text.constBegin(), text.constEnd());
    } catch (const nlohmann::json::exception& error) {
        throw RuntimeError(QStringLiteral("The icon document %1 is not valid JSON: %2")
                               .arg(resourcePath, QString::fromUtf8(error.what())));
    }
}

std::optional<QByteArrayView> topLevelValue(QByteArrayView json, std::string_view key) {
    std::optional<QByteArrayView> found;
    qsizetype at = skipSpace(json, 0);
    if (at >= json.size() || json[at] != '{')
        return std::nullopt;
    at = skipSpace(json, at + 1);
    // An empty object has no members, so no key can be found.
    if (at < json.size() && json[at] == '}')
        return std::nullopt;
    // Each member must start with a quoted key; anything else ends the loop and the lookup yields
    // nothing.
    while (at < json.size() && json[at] == '"') {
        const qsizetype keyEnd = endOfString(json, at);
        if (keyEnd < 0)
            return std::nullopt;
        const std::optional<std::string> name = keyText(json.sliced(at, keyEnd - at));
        at = skipSpace(json, keyEnd);
        if (!name || at >= json.size() || json[at] != ':')
            return std::nullopt;
        const qsizetype valueStart = skipSpace(json, at + 1);
        const qsizetype valueEnd = endOfValue(json, valueStart);
        if (valueEnd < 0)
            return std::nullopt;
        if (*name == key)
            found = json.sliced(valueStart, valueEnd - valueStart);
        at = skipSpace(json, valueEnd);
        // A match is returned only once the closing brace is reached, so text that breaks off
        // after the key still yields nothing.
        if (at < json.size() && json[at] == '}')
            return found;
        if (at >= json.size() || json[at] != ',')
            return std::nullopt;
        at = skipSpace(json, at + 1);
    }
    return std::nullopt;
}

QByteArray memberText(const QString& resourcePath, const QString& key) {
    const QByteArray text = readResource(resourcePath);
    const std::optional<QByteArrayView> value = topLevelValue(text, key.toStdString());
    if (!value)
        throw KeyNotFoundError(QStringLiteral("The icon document has no entry '%1'.").arg(key));
    // A copy of its own, so the rest of the document's text is let go.
    return value->toByteArray();
}

const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const QString& key) {
    // Only objects are searched; any other value falls through to KeyNotFoundError.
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
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(size > 0))
        return 0;
    // This check comes before the cast because converting an out-of-range double to int is
    // undefined. For example, 1e12 gives INT_MAX and 23.9 gives 23.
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
            // Worked example: a pixel with grey level 64 gives opacity 191. An opaque colour then
            // gets alpha 191; a colour with alpha 128 gets (128*191+127)/255 = 96.
            const int opacity = 255 - qGray(maskLine[x]);
            const int alpha = (qAlpha(flat) * opacity + 127) / 255;
            line[x] = qRgba(qRed(flat), qGreen(flat), qBlue(flat), alpha);
        }
    }
    // The pixels were written unpremultiplied, so the image is converted to the premultiplied
    // format.
    return tinted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage finish(const QImage& picture, const std::optional<QColor>& colour) {
    // A null picture or no colour leaves the renderer's output untouched, so tint never works on
    // an empty image.
    if (!colour || picture.isNull())
        return picture;
    return tint(picture, *colour);
}

} // namespace IconDocument
