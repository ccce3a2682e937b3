#pragma once

#include "DocumentationObject.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

// What the rows of the category tree stand for. A node row carries its node; a section row
// carries the section of a node's page that it scrolls to.
struct SectionTag {
    std::weak_ptr<DocumentationObject> parentRef;
    QString section;
    QString id;
};

Q_DECLARE_METATYPE(DocumentationObjectPtr)
Q_DECLARE_METATYPE(SectionTag)

namespace CategoryRows {

// The anchor id of a section: its key in lower case, every space a "-".
QString sectionAnchorId(const QString& key);
SectionTag sectionTag(const DocumentationObjectPtr& node, const QString& key);

// A node row can be opened when the node has children or a table of contents.
bool isExpandable(const DocumentationObject& node);
// A section row can be opened when its value is an array with at least one element.
bool isExpandableSection(const nlohmann::ordered_json& value);

// The node a row tag holds, or null.
DocumentationObjectPtr nodeOf(const QVariant& tag);
// The section a row tag holds, if it holds one.
std::optional<SectionTag> sectionOf(const QVariant& tag);

// The node above a row in the tree: a node's parent, or the node whose page holds a section.
DocumentationObjectPtr parentOf(const QVariant& tag);

// What a key does to the tree's selected row.
struct KeyRow {
    int row = 0;
    int rowCount = 0;
    bool expandable = false;
    bool expanded = false;
    // The row is a node with a page of its own, which Return moves the keyboard to.
    bool hasPage = false;
};
struct KeyMove {
    enum class Kind { None, Expand, Collapse, SelectRow, SelectParent, FocusPage };
    Kind kind = Kind::None;
    // The row to select (SelectRow).
    int row = -1;
    // Whether the tree took the key; a key it leaves goes on to the list's own handling.
    bool taken() const { return kind != Kind::None; }
};
// `code` is the key's character code (KeyCodes). Left closes an open row, else goes to the
// parent; Right opens; Space toggles; Up and Down move within the rows; Return goes to the page.
KeyMove keyDown(int code, const KeyRow& row);

// "Home", then the names of the node's ancestors from the root down and of the node itself,
// joined by " > ".
QString getBreadcrumb(const DocumentationObject& node);

} // namespace CategoryRows
