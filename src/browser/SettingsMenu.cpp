/*
 * Builds the menu items afresh for a given stored colour mode, in the order the window shows them.
 */
#include "SettingsMenu.h"

namespace SettingsMenu {

QString colorModeTag() {
    return QStringLiteral("colorMode");
}

QUrl webSite() {
    return QUrl(QStringLiteral("https://www.tesselwaresolutions.com/"));
}

QList<Item> items(const QString& colorMode) {
    auto colourItem = [&colorMode](const QString& mode) {
        // The comparison ignores case, so a stored "dark" checks Dark. A stored mode that matches
        // none of the three checks no item.
        return Item{mode, true, colorMode.compare(mode, Qt::CaseInsensitive) == 0,
                    Action::SetColorMode, mode};
    };
    // A separator has the caption "-", is enabled and has no action.
    const Item separator{QStringLiteral("-"), true, false, Action::None, {}};
    // The "Color Mode" heading is disabled and has no action. Each colour item carries its own
    // mode in colorMode.
    return {
        {QStringLiteral("Color Mode"), false, false, Action::None, {}},
        colourItem(QStringLiteral("Auto")),
        colourItem(QStringLiteral("Light")),
        colourItem(QStringLiteral("Dark")),
        separator,
        {QStringLiteral("About"), true, false, Action::ShowAbout, {}},
        {QStringLiteral("Check for Updates"), true, false, Action::CheckForUpdates, {}},
        separator,
        {QStringLiteral("Visit Tesselware Solutions"), true, false, Action::VisitWebSite, {}},
    };
}

} // namespace SettingsMenu
