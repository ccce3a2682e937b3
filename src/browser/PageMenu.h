#pragma once

#include <QList>
#include <QString>

// The page's own context menu (in place of the web engine's, whose Back, Reload and "View page
// source" mean nothing for a page composed from a release): its items as they stand for the
// place clicked, each with what choosing it does, and the address a copied link carries.
namespace PageMenu {

enum class Action {
    None,
    OpenLinkInNewTab,
    Copy,
    SelectAll,
    CopySectionLink,
    CopyPageLink,
    Find,
    Print
};

struct Item {
    QString caption;
    bool enabled = true;
    Action action = Action::None;
};

// What was under the pointer: whether text is selected, whether a heading with an anchor
// lies above the place clicked, and whether it was a link to another page of the release.
struct Place {
    bool hasSelection = false;
    bool hasSection = false;
    bool onReleaseLink = false;
};

// "-" is a separator.
QList<Item> items(const Place& place);

// The name a link gives the release in `releaseFile`: the file's name without its extension,
// as the local releases are named.
QString releaseName(const QString& releaseFile);

// The lorebook:open address of the node `id` of the release in `releaseFile`, at `anchor`
// (none: its top).
QString linkAddress(const QString& releaseFile, qint64 id, const QString& anchor = {});

// The script that answers the anchor of the nearest heading above the point `y` (CSS pixels
// from the top of the view): the heading's id, or that of the section holding it; empty when
// no heading with an anchor lies above.
QString sectionAboveScript(double y);

} // namespace PageMenu
