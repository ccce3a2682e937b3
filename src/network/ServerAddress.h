#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

// The maker's update server: the release catalogue, the release archives, the version feed and
// the installers live below it. LOREBOOK_SERVER_URL points the program at another one (the
// local demo server, tests).
inline constexpr QLatin1StringView defaultUpdateServerBaseUrl{
    "https://updates.tesselwaresolutions.com"};

// The server's base address without a trailing "/": callers append paths that start with one.
inline QString updateServerBaseUrl() {
    QString address = qEnvironmentVariable("LOREBOOK_SERVER_URL").trimmed();
    if (address.isEmpty())
        address = defaultUpdateServerBaseUrl;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}
