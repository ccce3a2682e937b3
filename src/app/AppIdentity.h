#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

// Who the program is and which build this is. The settings store and the catalogue name their
// folder after the identifier; the version check compares the build number.
namespace AppIdentity {

inline constexpr QLatin1StringView identifier{"com.tesselwaresolutions.lorebook"};
inline constexpr QLatin1StringView productName{"Tesselware Documentation Viewer"};
inline constexpr QLatin1StringView versionText{"1.0.0"};
inline constexpr int majorVersion = 1;
inline constexpr int minorVersion = 0;
inline constexpr int bugVersion = 1;
inline constexpr int buildNumber = 15;
// 0 development, 1 alpha, 2 beta, 3 final; the version check reads the beta feed only for 2.
inline constexpr int releaseStage = 3;
inline constexpr qint64 buildSecondsSinceEpoch = 1741492382; // 2025-03-09 03:53:02 UTC
inline constexpr QLatin1StringView notice{
    "Lorebook, the Tesselware documentation viewer. Copyright Tesselware Solutions."};

// The name of the folder, inside the temporary folder, that receives installer downloads.
// The spelling is the one the updater has always used.
inline constexpr QLatin1StringView downloadFolderName{"Tesslware Downloads"};

} // namespace AppIdentity
