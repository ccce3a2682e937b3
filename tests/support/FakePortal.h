#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QThread>

#include <atomic>

// The portal's Settings interface as the fake below serves it.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<int> readCalls{0};
    std::atomic<uint> colorScheme{0};

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key);

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// The desktop's settings portal, for tests: a private session bus (a real dbus-daemon) with an
// org.freedesktop.portal.Settings service on it that answers Read, counts the calls it gets
// and announces changes with SettingChanged. The service runs on a thread of its own, so a
// blocking call from the test's thread gets its answer.
class FakePortal {
public:
    FakePortal();
    ~FakePortal();
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    // False (and the reason in the test's log) when the bus or the service could not start.
    bool isRunning() const { return mRunning; }
    // A connection of a client to the private bus.
    QDBusConnection clientBus() const;
    // Read calls answered so far.
    int readCalls() const { return mSettings->readCalls.load(); }

    // Changes "color-scheme" (1 prefers dark) and tells the clients.
    void setColorScheme(uint scheme);

private:
    QProcess mDaemon;
    QString mAddress;
    QThread mThread;
    FakePortalSettings* mSettings;
    bool mRunning = false;
};
