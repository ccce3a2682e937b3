#include "PageEngine.h"

#include "ReleaseScheme.h"

#include <QByteArray>

namespace PageEngine {

namespace {
// Where the engine reads its command line when it starts.
constexpr char ChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
} // namespace

QStringList offlineSwitches() {
    return {
        QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
        // Port 0 takes no connection: a relay over TCP fails at once on this machine.
        QStringLiteral("--proxy-server=socks5://127.0.0.1:0"),
        // Without this, loopback addresses would skip the proxy and be reached directly.
        QStringLiteral("--proxy-bypass-list=<-loopback>"),
    };
}

void prepare() {
    ReleaseScheme::registerScheme();
    QByteArray flags = qgetenv(ChromiumFlags);
    for (const QString& flag : offlineSwitches()) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += flag.toUtf8();
    }
    qputenv(ChromiumFlags, flags);
}

} // namespace PageEngine
