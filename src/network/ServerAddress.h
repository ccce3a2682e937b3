#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

// The maker's update server, which serves the release catalogue, the release archives and the
// version feed. LOREBOOK_SERVER_URL replaces it, for the local demo server and for tests.
inline constexpr QLatin1StringView builtInUpdateServer{"https://updates.tesselwaresolutions.com"};

// The base address without a trailing "/", so paths can be appended as they are written.
inline QString updateServerBaseUrl() {
    QString base = qEnvironmentVariable("LOREBOOK_SERVER_URL").trimmed();
    if (base.isEmpty())
        base = QString(builtInUpdateServer);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
