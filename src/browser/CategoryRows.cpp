#include "CategoryRows.h"

#include <QStringList>

namespace CategoryRows {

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

QString getBreadcrumb(const DocumentationObject& node) {
    QStringList names{node.Name};
    // Parents are followed through weak references: a released parent ends the chain. The
    // count guards against a chain that loops back on itself.
    DocumentationObjectPtr parent = node.ParentRef.lock();
    for (int steps = 0; parent && steps < 100000; ++steps) {
        names.prepend(parent->Name);
        parent = parent->ParentRef.lock();
    }
    names.prepend(QStringLiteral("Home"));
    return names.join(QLatin1String(" > "));
}

} // namespace CategoryRows
