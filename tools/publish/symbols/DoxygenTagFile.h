#pragma once

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

// A Doxygen tag file (`PROJECT.tag`): the compounds a Doxygen site documents (classes,
// namespaces, files, groups) and their members, each with the page and anchor where it is
// documented.
namespace DoxygenTagFile {

struct Entry {
    // Qualified by its class or namespace: "Widget::resize".
    QString name;
    // Doxygen's word: "class", "function", "define", "enumvalue"...; a function of a class
    // or struct is a "method".
    QString kind;
    // Relative to the site's HTML folder: "classWidget.html".
    QString file;
    QString anchor;
};

// The entries, or why the bytes are not a tag file, worded to follow "it".
std::variant<std::vector<Entry>, QString> read(const QByteArray& bytes);

} // namespace DoxygenTagFile
