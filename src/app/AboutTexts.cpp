#include "AboutTexts.h"

#include "AppIdentity.h"

#include <QDateTime>
#include <QStringList>

namespace {

constexpr int FirstCopyrightYear = 2025;

} // namespace

namespace AboutTexts {

QString versionText(const QString& qtVersion) {
    const QDate built =
        QDateTime::fromSecsSinceEpoch(AppIdentity::buildSecondsSinceEpoch, Qt::UTC).date();
    return QStringList{
        QStringLiteral("Version: %1.%2.%3")
            .arg(AppIdentity::majorVersion)
            .arg(AppIdentity::minorVersion)
            .arg(AppIdentity::bugVersion),
        QStringLiteral("Build Date: ") + built.toString(Qt::ISODate),
        // The program is built with Qt, so the line names Qt and the version it runs on.
        QStringLiteral("Qt Version: ") + qtVersion,
    }
        .join(QLatin1Char('\n'));
}

QString copyrightLine(int currentYear) {
    // A clock set before the first year shows the first year alone, never a backwards range.
    const QString years =
        currentYear > FirstCopyrightYear
            ? QStringLiteral("%1\u2013%2").arg(FirstCopyrightYear).arg(currentYear)
            : QString::number(FirstCopyrightYear);
    return QStringLiteral("Copyright \u00A9 %1 Tesselware Solutions. All rights reserved.")
        .arg(years);
}

QString licenceNotice() {
    return QStringList{
        QStringLiteral("Open Source Licenses"),
        QString(),
        QStringLiteral("Bootstrap:"),
        QStringLiteral("    MIT License (github.com/twbs/bootstrap/blob/main/LICENSE)"),
        QString(),
        QStringLiteral("mark.js:"),
        QStringLiteral("    MIT License (github.com/julmot/mark.js/blob/master/LICENSE)"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace AboutTexts
