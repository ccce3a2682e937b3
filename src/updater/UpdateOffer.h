#pragma once

#include <QString>

// A newer build the update server offers: its version, what changed, and where its installer
// is. The version check finds it; the update window shows it and downloads its installer.
struct UpdateOffer {
    // "1.2.3 (BUILD 16)".
    QString version;
    QString changes;
    QString downloadAddress;
    // The hex SHA-256 the installer must have; empty when the feed gives none.
    QString downloadSha256;
};
