#include "System.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPrintDialog>
#include <QScreen>
#include <QUrl>

#include <optional>

namespace {

System* replacement = nullptr;

// "1"/"0", "dark"/"light", "true"/"false": an override set in the environment, if any.
std::optional<bool> environmentSwitch(const char* name, QLatin1StringView onWord,
                                      QLatin1StringView offWord) {
    const QString value = qEnvironmentVariable(name).trimmed();
    if (value.compare(onWord, Qt::CaseInsensitive) == 0 || value == QLatin1String("1") ||
        value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(offWord, Qt::CaseInsensitive) == 0 || value == QLatin1String("0") ||
        value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// Reads one value from the XDG desktop portal's settings, which GNOME, KDE and others serve.
// A short timeout keeps a missing portal from stalling the first paint.
std::optional<QVariant> portalSetting(const QString& group, const QString& key) {
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"));
    if (!portal.isValid())
        return std::nullopt;
    portal.setTimeout(300);
    QDBusReply<QDBusVariant> reply = portal.call(QStringLiteral("Read"), group, key);
    if (!reply.isValid())
        return std::nullopt;
    QVariant value = reply.value().variant();
    // The portal wraps the value in one more variant.
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

System& System::instance() {
    static System desktop;
    return replacement ? *replacement : desktop;
}

void System::setInstance(System* system) {
    replacement = system;
}

bool System::isDarkAppearance() const {
    if (auto forced = environmentSwitch("LOREBOOK_APPEARANCE", QLatin1StringView("dark"),
                                        QLatin1StringView("light")))
        return *forced;
    return desktopPrefersDark();
}

bool System::isReducedMotion() const {
    if (auto forced = environmentSwitch("LOREBOOK_REDUCE_MOTION", QLatin1StringView("on"),
                                        QLatin1StringView("off")))
        return *forced;
    return desktopReducesMotion();
}

bool System::desktopPrefersDark() const {
    // 1 means "prefer dark" in the portal's colour-scheme setting.
    if (auto scheme = portalSetting(QStringLiteral("org.freedesktop.appearance"),
                                    QStringLiteral("color-scheme")))
        return scheme->toUInt() == 1;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

bool System::desktopReducesMotion() const {
    if (auto animations = portalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                        QStringLiteral("enable-animations")))
        return !animations->toBool();
    return false;
}

QList<QRect> System::displayAreas() const {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

bool System::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void System::showMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

int System::showPopUpMenu(QWidget* parent, const QList<PopUpMenuItem>& items,
                          const QPoint& globalPosition) {
    QMenu menu(parent);
    QList<QAction*> actions;
    for (const PopUpMenuItem& item : items) {
        if (item.caption == QLatin1String("-")) {
            actions.append(menu.addSeparator());
            continue;
        }
        QAction* action = menu.addAction(item.caption);
        action->setEnabled(item.enabled);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        actions.append(action);
    }
    QAction* chosen = menu.exec(globalPosition);
    return chosen ? int(actions.indexOf(chosen)) : -1;
}

bool System::showPrintPanel(QWidget* parent, QPrinter& printer) {
    QPrintDialog panel(&printer, parent);
    return panel.exec() == QDialog::Accepted;
}

void System::showModalWindow(QDialog& window) {
    window.exec();
}

void System::quitApplication() {
    mQuitRequested = true;
    QCoreApplication::quit();
}

bool System::quitRequested() const {
    return mQuitRequested;
}
