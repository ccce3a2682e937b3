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
    // No test talks to the real update server: unless a test points this at a server of its
    // own, requests to the server go to a loopback port where nothing listens and are refused.
    qputenv("LOREBOOK_SERVER_URL", "http://127.0.0.1:1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
