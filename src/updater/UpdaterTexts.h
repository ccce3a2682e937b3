#pragma once

#include <QString>
#include <QStringView>

// The update window's texts, looked up through the translation system with these English
// defaults (context "UpdaterWindow").
namespace UpdaterTexts {

QString kCancel();
QString kDownload();
QString kDownloadError();
QString kNewVersion();
QString kQuitUpdate();
QString kUpdateMessage();
QString kYourVersion();

// The text with the first occurrence of `placeholder` replaced by `value`; later occurrences
// stay as they are, and a text without the placeholder is returned unchanged.
QString replaceFirst(QString text, QStringView placeholder, const QString& value);

} // namespace UpdaterTexts
