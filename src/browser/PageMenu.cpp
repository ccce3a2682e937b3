/*
 * Builds the context-menu items for the place clicked, turns a release file's name into link
 * addresses, and writes the script that finds the nearest anchored heading above a point. None of
 * these functions keeps state, so each call stands alone.
 */
#include "PageMenu.h"

#include "InstanceLink.h"

#include <QFileInfo>

#include <cmath>

namespace PageMenu {

QList<Item> items(const Place& place) {
    QList<Item> shown;
    // Only over a release link do the link items come first, with their own separator after them.
    if (place.onReleaseLink)
        shown = {{QStringLiteral("Open Link in New Tab"), true, Action::OpenLinkInNewTab},
                 {QStringLiteral("-"), true, Action::None}};
    return shown + QList<Item>{
                       {QStringLiteral("Copy"), place.hasSelection, Action::Copy},
                       {QStringLiteral("Select All"), true, Action::SelectAll},
                       {QStringLiteral("-"), true, Action::None},
                       {QStringLiteral("Copy Link to This Section"), place.hasSection,
                        Action::CopySectionLink},
                       {QStringLiteral("Copy Link to Page"), true, Action::CopyPageLink},
                       {QStringLiteral("-"), true, Action::None},
                       {QStringLiteral("Find"), true, Action::Find},
                       {QStringLiteral("Print"), true, Action::Print},
                   };
}

QString releaseName(const QString& releaseFile) {
    const QString name = QFileInfo(releaseFile).fileName();
    // Requiring dot > 0 keeps a leading dot as part of the name: "notes.v2.db" gives "notes.v2",
    // while ".hidden" stays ".hidden".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString linkAddress(const QString& releaseFile, qint64 id, const QString& anchor) {
    return InstanceLinkRules::address({releaseName(releaseFile), id, anchor});
}

// The script walks the headings in document order and keeps the last one whose top is at or above
// y. A heading without an id takes the id of its nearest ancestor that has one, unless that
// ancestor is the body. A NaN or infinite y becomes 0, so the script always receives a plain
// number.
QString sectionAboveScript(double y) {
    return QStringLiteral(
               "(function(y) {"
               "  let found = '';"
               "  for (const h of document.querySelectorAll('h1,h2,h3,h4,h5,h6')) {"
               "    if (h.getBoundingClientRect().top > y) continue;"
               "    const section = h.closest('[id]');"
               "    const id = h.id || (section && section !== document.body ? section.id : '');"
               "    if (id) found = id;"
               "  }"
               "  return found;"
               "})(%1)")
        .arg(std::isfinite(y) ? y : 0.0);
}

} // namespace PageMenu
