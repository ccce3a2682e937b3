/*
 * Looks up each of the update window's texts in the "UpdaterWindow" translation context on every
 * call, so the translator installed at that moment decides the language; replaceFirst fills in
 * their placeholders.
 */
#include "UpdaterTexts.h"

#include <QCoreApplication>

namespace UpdaterTexts {

QString kCancel() {
    return QCoreApplication::translate("UpdaterWindow", "Cancel");
}

QString kDownload() {
    return QCoreApplication::translate("UpdaterWindow", "Download");
}

QString kDownloadError() {
    return QCoreApplication::translate("UpdaterWindow", "Error locating download file.");
}

QString kNewVersion() {
    return QCoreApplication::translate("UpdaterWindow", "New Version: %version%");
}

QString kQuitUpdate() {
    return QCoreApplication::translate(
        "UpdaterWindow",
        "%AppName% will quit and open the update package when the download is complete.");
}

QString kUpdateMessage() {
    return QCoreApplication::translate("UpdaterWindow", "There is an update available");
}

QString kYourVersion() {
    return QCoreApplication::translate("UpdaterWindow", "Your Version: %version%");
}

QString replaceFirst(QString text, QStringView placeholder, const QString& value) {
    // Only the first match is replaced: "%version% of %version%" with "2.0" gives "2.0 of
    // %version%".
    const qsizetype at = text.indexOf(placeholder);
    // A -1 from indexOf leaves the text as it was passed.
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace UpdaterTexts
