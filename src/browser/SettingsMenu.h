#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The browser's settings menu: its items as they stand for the colour mode in use, each with
// what choosing it does. The window shows the captions and acts on the chosen item's action,
// so a caption can change without changing what the item does.
namespace SettingsMenu {

enum class Action {
    // A heading or a separator: nothing to do.
    None,
    // Store `colorMode` and recolour the window.
    SetColorMode,
    ShowAbout,
    CheckForUpdates,
    VisitWebSite,
};

struct Item {
    QString caption;
    bool enabled = true;
    bool checked = false;
    Action action = Action::None;
    // The mode a colour item sets.
    QString colorMode;
};

// The tag the colour items carry in the shown menu.
QString colorModeTag();
// Where "Visit Tesselware Solutions" leads.
QUrl webSite();

// `colorMode` is the stored mode ("Auto", "Light" or "Dark", in any case); its item is checked.
QList<Item> items(const QString& colorMode);

} // namespace SettingsMenu
