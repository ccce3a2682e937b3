#pragma once

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

// Sphinx's `objects.inv`: every object a Sphinx site documents, with the page and anchor
// where it stands. Four header lines, then a zlib-compressed body of lines
// `name domain:role priority uri display-name`.
namespace SphinxInventory {

// The unpacked body is bounded: an inventory of a million objects stays well below it.
inline constexpr qint64 MaxBodyBytes = 128 * 1024 * 1024;

struct Entry {
    QString name;
    // "py:function", "c:macro", "std:label".
    QString role;
    // Relative to the inventory's folder, with the anchor: "library/os.html#os.listdir".
    QString uri;
    QString displayName;
};

// The entries, or why the bytes are not an inventory this reads, worded to follow "it":
// "has no inventory header".
std::variant<std::vector<Entry>, QString> read(const QByteArray& bytes,
                                               qint64 maxBodyBytes = MaxBodyBytes);

} // namespace SphinxInventory
