#pragma once

#include "AppVersion.h"

#include <QLatin1StringView>
#include <QtGlobal>

// Who the program is and which build this is. The settings store and the catalogue name their
// folder after the identifier; the version check compares the build number. The values come
// from cmake/LorebookIdentity.cmake, which the desktop file and the Debian package read too.
namespace AppIdentity {

inline constexpr QLatin1StringView identifier{LOREBOOK_APP_ID};
inline constexpr QLatin1StringView productName{LOREBOOK_PRODUCT_NAME};
inline constexpr QLatin1StringView versionText{LOREBOOK_VERSION_TEXT};
inline constexpr int majorVersion = LOREBOOK_VERSION_MAJOR;
inline constexpr int minorVersion = LOREBOOK_VERSION_MINOR;
inline constexpr int bugVersion = LOREBOOK_VERSION_BUG;
inline constexpr int buildNumber = LOREBOOK_BUILD_NUMBER;
// 0 development, 1 alpha, 2 beta, 3 final; the version check reads the beta feed only for 2.
inline constexpr int releaseStage = LOREBOOK_RELEASE_STAGE;
inline constexpr qint64 buildSecondsSinceEpoch = LOREBOOK_BUILD_SECONDS;
inline constexpr QLatin1StringView notice{
    "Lorebook, the Tesselware documentation viewer. Copyright Tesselware Solutions."};

} // namespace AppIdentity
