#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Links between the pages of one release: "lorebook:node/ID", optionally followed by
// "#anchor". The publisher writes them for links between the documents it imports; the viewer
// follows them like a tree click and never lets the web engine or the desktop load them.
namespace ReleaseLink {

inline constexpr char Scheme[] = "lorebook";

struct Target {
    qint64 id = -1;
    // The element id to scroll to once the page is shown; empty for the top of the page.
    QString anchor;
};

// Whether the address uses the release scheme (in any letter case), well-formed or not.
bool isReleaseLink(const QUrl& url);
// The node and anchor a release link names; nothing for another scheme or a malformed link
// (no "node/", an id that is not a whole number, anything after the id).
std::optional<Target> parse(const QUrl& url);
// The link for a node, as the publisher writes it.
QUrl linkTo(qint64 id, const QString& anchor = {});

} // namespace ReleaseLink
