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

QStringList lightSwitches() {
    // Saying that WebAssembly is off keeps the script engine from warning on the terminal
    // that it turned it off.
    return {
        QStringLiteral("--js-flags=--lite-mode --no-expose-wasm"),
        QStringLiteral("--no-unsandboxed-zygote"),
    };
}

void prepare() {
    ReleaseScheme::registerScheme();
    QList<QByteArray> flags;
    // The engine splits the variable at spaces, except within quotes.
    const auto add = [&flags](const QStringList& switches) {
        for (const QString& flag : switches)
            flags << (flag.contains(u' ') ? '"' + flag.toUtf8() + '"' : flag.toUtf8());
    };
    add(lightSwitches());
    if (const QByteArray user = qgetenv(ChromiumFlags).trimmed(); !user.isEmpty())
        flags << user;
    add(offlineSwitches());
    qputenv(ChromiumFlags, flags.join(' '));
}

} // namespace PageEngine
