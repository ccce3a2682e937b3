#pragma once

#include <QString>
#include <QUrl>

// Whether an address is a web link, to be handed to the user's browser: its text before the
// first ":" is "http" or "https", in any letter case.
bool isWebLink(const QString& address);
inline bool isWebLink(const QUrl& url) {
    return isWebLink(url.toString());
}
