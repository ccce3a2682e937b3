#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusVariant;

// The desktop's appearance and motion settings as the XDG desktop portal (GNOME, KDE and
// others serve it) reports them. Both are read once, when the object is made, and then kept
// up to date by the portal's SettingChanged signal, so asking them costs nothing: painting
// asks at every row, and a call over D-Bus there would stall the user interface.
class DesktopSettings : public QObject {
    Q_OBJECT

public:
    explicit DesktopSettings(const QDBusConnection& bus, QObject* parent = nullptr);

    // Whether the desktop prefers dark; none when no portal answers.
    std::optional<bool> prefersDark() const { return mPrefersDark; }
    // Whether the desktop asks for reduced motion; none when no portal answers.
    std::optional<bool> reducesMotion() const { return mReducesMotion; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<QVariant> read(const QString& group, const QString& key);
    // Takes one setting's value; true when it is one of the two kept here.
    bool take(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection mBus;
    std::optional<bool> mPrefersDark;
    std::optional<bool> mReducesMotion;
};
