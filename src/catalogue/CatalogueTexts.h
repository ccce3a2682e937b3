#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The catalogue window's words and the small decisions behind its rows, kept apart from the
// window so each is stated once and tested directly.
namespace CatalogueTexts {

inline const QString title = QStringLiteral("Tesselware Documentation Viewer");
inline const QString instructions =
    QStringLiteral("Choose the Tesselware documentation database that you wish to view.");
inline const QString continueCaption = QStringLiteral("Continue");

// Column texts of a release row.
QString releaseColumn(const QString& number);
QString dateColumn(const QString& date);

// The messages of a download run; `archiveName` is the archive address's last path segment.
QString extractFailed(const QString& archiveName);
// The same, with the disk's reason when writing the release failed rather than the archive.
QString extractFailed(const QString& archiveName, const QString& reason);
QString downloadFailed(const QString& archiveName);
QString retrieveFailed(const QString& message, int number);

// The question before deleting a release that is open in a window, and its button.
QString deleteOpenRelease(const QString& releaseName);
inline const QString deleteCaption = QStringLiteral("Delete");

// How far a download has come, 0 to 100. A server that gives no length (total 0 or less)
// shows an empty bar rather than a division by zero; one that sends more than it announced
// shows a full one.
double progressPercent(qint64 received, qint64 total);

// The percentage a row's progress tag holds, or none when the row is not downloading.
std::optional<double> progressOf(const QVariant& tag);

} // namespace CatalogueTexts
