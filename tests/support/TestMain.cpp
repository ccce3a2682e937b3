#include "TestMain.h"

#include <QDir>

#include <cstdlib>

TestSupport::IsolatedEnvironment::IsolatedEnvironment()
    : mRoot(QDir::tempPath() + QStringLiteral("/lorebook-test-XXXXXX")) {
    if (!mRoot.isValid())
        qFatal("cannot create the test's temporary home");
    const QString root = mRoot.path();
    const auto setFolder = [&](const char* variable, const QString& sub) {
        const QString path = root + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    setFolder("HOME", QStringLiteral("home"));
    setFolder("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    setFolder("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    setFolder("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    setFolder("TMPDIR", QStringLiteral("tmp"));
    setFolder("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Nothing in a test talks to the maker's server: unless a test points it at its own
    // loopback server, the update check and the catalogue meet a refused connection at once.
    qputenv("LOREBOOK_SERVER_URL", "http://127.0.0.1:1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
