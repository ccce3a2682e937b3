/*
 * Classifies addresses by scheme alone; with no colon the whole text is the scheme, so a bare
 * "http" counts.
 */
#include "WebLink.h"

bool isWebLink(const QString& address) {
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    const QStringView scheme = colon < 0 ? QStringView(address) : QStringView(address).left(colon);
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}
