#pragma once

#include "VersionFeed.h"

#include <QString>

// The version of the program that is running, as the application object knows it. The updater
// sits below the application in the layers, so it is handed this rather than reaching up.
struct RunningVersion {
    qint64 majorVersion = 0;
    qint64 minorVersion = 0;
    qint64 bugVersion = 0;
    qint64 buildNumber = 0;
    // 0 development, 1 alpha, 2 beta, 3 final.
    int releaseStage = 3;

    static constexpr int betaStage = 2;

    bool isBeta() const { return releaseStage == betaStage; }
    // "1.0.1 (BUILD 15)".
    QString text() const {
        return versionText(majorVersion, minorVersion, bugVersion, buildNumber);
    }
};
