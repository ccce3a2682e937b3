#pragma once

#include <QString>

#include <variant>

// A link to a page of a local release, as a reader copies it from a page to share it:
// lorebook:open?release=NAME&node=ID, with #ANCHOR for a section of the page. The desktop hands
// such an address to the program, so, like a search address, it comes from outside: what it may
// hold is checked here, by the start that reads it and again by the instance that receives it.
struct InstanceLink {
    // The local release, by its name (the release file's name without ".sqlite").
    QString release;
    qint64 node = 0;
    // The element of the page to show; empty for its top.
    QString anchor;

    friend bool operator==(const InstanceLink&, const InstanceLink&) = default;
};

namespace InstanceLinkRules {

// Longer than any heading's id a page gives.
inline constexpr qsizetype maximumAnchorLength = 256;

// Why the link cannot be followed, or empty when it can. The release name follows the search's
// rules (a plain name that only ever chooses among the local releases); the node is a positive
// number; the anchor holds no control character nor space.
QString problem(const InstanceLink& link);

// Whether an address asks to open a page (rather than, say, to search).
bool isOpenAddress(const QString& address);

// The address of a link, as it is copied.
QString address(const InstanceLink& link);

// The link an address asks for, or why the address is refused.
std::variant<InstanceLink, QString> fromAddress(const QString& address);

} // namespace InstanceLinkRules
