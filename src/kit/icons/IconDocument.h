#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <QByteArrayView>

#include <optional>
#include <string_view>

class QColor;

// What the two icon sets share: reading their compiled-in documents, walking them, and
// turning a rendered glyph into a tinted one.
namespace IconDocument {

// Parses the JSON document compiled in at `resourcePath` (":/kit/icons/..."). Raises IOError
// when the resource is missing and RuntimeError when it is not JSON.
nlohmann::ordered_json load(const QString& resourcePath);

// The text of `json` (an object) holding the value of its top-level member `key`, found
// without parsing the other members: strings are stepped over with their escapes and nesting
// is counted, so this reads the text once, many times faster than parsing it. A key given
// more than once yields its last value, as the parser would. Nothing when the text is no object,
// lacks the key or breaks off; a value that is not valid JSON is left for the parser to report.
std::optional<QByteArrayView> topLevelValue(QByteArrayView json, std::string_view key);

// The text of the value of the top-level member `key` of the compiled-in document at
// `resourcePath`, cut from the rest. Raises IOError when the resource is missing and
// KeyNotFoundError when it has no such member.
QByteArray memberText(const QString& resourcePath, const QString& key);

// The member `key` of `object`. Raises KeyNotFoundError when `object` is not an object or
// lacks the key, so a bad family or category never reaches the JSON library's own errors.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const QString& key);

// The keys of `object`, in document order; empty when it is not an object.
QStringList keys(const nlohmann::ordered_json& object);

// A requested size in whole pixels: truncated toward zero; a size that is not a positive
// number (NaN included) gives 0, one beyond the range of int gives the largest int.
int truncatedPixels(double size);

// The glyph of `picture` in `colour` on a transparent ground. The picture is laid onto white
// and the result's opacity is one minus the grey level there, so a black glyph keeps its
// anti-aliased and translucent parts partly transparent instead of becoming a hard mask.
QImage tint(const QImage& picture, const QColor& colour);

// A rendered picture, tinted when a colour is given; no picture stays no picture.
QImage finish(const QImage& picture, const std::optional<QColor>& colour);

} // namespace IconDocument
