/*
 * Builds the catalogue window's column texts and failure messages from fixed sentence pieces, and
 * turns download byte counts, or a row's stored tag, into a percentage from 0 to 100.
 */
#include "CatalogueTexts.h"

#include <algorithm>
#include <cmath>

namespace {

const QString twoLineBreaks = QStringLiteral("\n\n");
const QString supportAdvice = QStringLiteral("Please open a support ticket or try again later.");

} // namespace

// An empty number gives an empty column rather than a bare "Release " prefix.
QString CatalogueTexts::releaseColumn(const QString& number) {
    return number.isEmpty() ? QString() : QStringLiteral("Release ") + number;
}

QString CatalogueTexts::dateColumn(const QString& date) {
    return QStringLiteral("On ") + date;
}

QString CatalogueTexts::extractFailed(const QString& archiveName) {
    return QStringLiteral("Failed to extract file ") + archiveName + QLatin1Char('.') +
           twoLineBreaks + supportAdvice;
}

QString CatalogueTexts::extractFailed(const QString& archiveName, const QString& reason) {
    return QStringLiteral("Failed to extract file ") + archiveName + QLatin1Char('.') +
           twoLineBreaks + reason + twoLineBreaks + supportAdvice;
}

QString CatalogueTexts::downloadFailed(const QString& archiveName) {
    return QStringLiteral("Failed to download file ") + archiveName + QLatin1Char('.') +
           twoLineBreaks + supportAdvice;
}

// The message and its number are shown together, as in "Unable to retrieve database", a blank
// line, then "Host not found (3)".
QString CatalogueTexts::retrieveFailed(const QString& message, int number) {
    return QStringLiteral("Unable to retrieve database") + twoLineBreaks + message +
           QStringLiteral(" (") + QString::number(number) + QLatin1Char(')');
}

QString CatalogueTexts::deleteOpenRelease(const QString& releaseName) {
    return QStringLiteral("\"%1\" is open. Delete it and close its window?").arg(releaseName);
}

// Negative or zero counts give 0. For example, 50 of 200 gives 25, and 150 of 100 is held at 100.
double CatalogueTexts::progressPercent(qint64 received, qint64 total) {
    if (total <= 0 || received <= 0)
        return 0.0;
    return std::min(100.0, double(received) / double(total) * 100.0);
}

// The tag is read through its text, so the string "42.5" counts as much as a number. Text that is
// not a number, or a value that is not finite, gives none, and -5 is clamped to 0.
std::optional<double> CatalogueTexts::progressOf(const QVariant& tag) {
    if (!tag.isValid() || tag.isNull())
        return std::nullopt;
    bool numeric = false;
    const double percent = tag.toString().toDouble(&numeric);
    if (!numeric || !std::isfinite(percent))
        return std::nullopt;
    return std::clamp(percent, 0.0, 100.0);
}
