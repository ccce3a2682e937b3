/*
 * Maps the category tree's rows to what they stand for and keys to tree moves. Row tags are
 * QVariants holding either a node pointer or a SectionTag. `nodeOf` and `sectionOf` check the
 * exact stored type, and `parentOf` tries the node case first, then the section case. `keyDown`
 * depends only on the key code and the row's state, and the caller carries out the move.
 * `getBreadcrumb` walks the weak parent links upward.
 */
#include "CategoryRows.h"

#include "KeyCodes.h"

#include <QStringList>

namespace CategoryRows {

// Only spaces are replaced; other characters are kept. For example, "Return Values" gives
// "return-values".
QString sectionAnchorId(const QString& key) {
    return key.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

SectionTag sectionTag(const DocumentationObjectPtr& node, const QString& key) {
    return SectionTag{node, key, sectionAnchorId(key)};
}

bool isExpandable(const DocumentationObject& node) {
    return !node.Children.empty() || node.TableOfContents.has_value();
}

bool isExpandableSection(const nlohmann::ordered_json& value) {
    return value.is_array() && !value.empty();
}

// A tag holding a SectionTag, or nothing at all, yields null here instead of a converted value.
DocumentationObjectPtr nodeOf(const QVariant& tag) {
    if (tag.metaType() != QMetaType::fromType<DocumentationObjectPtr>())
        return nullptr;
    return tag.value<DocumentationObjectPtr>();
}

std::optional<SectionTag> sectionOf(const QVariant& tag) {
    if (tag.metaType() != QMetaType::fromType<SectionTag>())
        return std::nullopt;
    return tag.value<SectionTag>();
}

// `lock()` yields null once the parent has been released, so a row whose parent is gone has no
// parent.
DocumentationObjectPtr parentOf(const QVariant& tag) {
    if (const DocumentationObjectPtr node = nodeOf(tag))
        return node->ParentRef.lock();
    if (const std::optional<SectionTag> section = sectionOf(tag))
        return section->parentRef.lock();
    return nullptr;
}

KeyMove keyDown(int code, const KeyRow& row) {
    using Kind = KeyMove::Kind;
    switch (code) {
    case KeyCodes::Left:
        // On a row that is closed or cannot open, Left selects the parent instead.
        return {row.expandable && row.expanded ? Kind::Collapse : Kind::SelectParent};
    case KeyCodes::Right:
        return {row.expandable && !row.expanded ? Kind::Expand : Kind::None};
    case KeyCodes::Up:
        return row.row > 0 ? KeyMove{Kind::SelectRow, row.row - 1} : KeyMove{};
    case KeyCodes::Down:
        // With rowCount 5, row 4 fails 4 < 4, so the move is None and the list handles the key. An
        // empty list (rowCount 0) also gives None.
        return row.row < row.rowCount - 1 ? KeyMove{Kind::SelectRow, row.row + 1} : KeyMove{};
    case KeyCodes::Space:
        if (!row.expandable)
            return {};
        return {row.expanded ? Kind::Collapse : Kind::Expand};
    case KeyCodes::Return:
        return {row.hasPage ? Kind::FocusPage : Kind::None};
    default:
        return {};
    }
}

QString getBreadcrumb(const DocumentationObject& node) {
    QStringList names{node.Name};
    // Parents are followed through weak references: a released parent ends the chain. The
    // count guards against a chain that loops back on itself.
    DocumentationObjectPtr parent = node.ParentRef.lock();
    for (int steps = 0; parent && steps < 100000; ++steps) {
        names.prepend(parent->Name);
        parent = parent->ParentRef.lock();
    }
    // Added last so it ends up first. For a root "A" with child "B", the breadcrumb of B is "Home
    // > A > B".
    names.prepend(QStringLiteral("Home"));
    return names.join(QLatin1String(" > "));
}

} // namespace CategoryRows
