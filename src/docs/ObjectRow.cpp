#include "ObjectRow.h"

#include "ReleaseFile.h"

#include <QStringList>

namespace {

bool sameColumnName(const char* actual, const char* wanted) {
    return qstricmp(actual, wanted) == 0;
}

} // namespace

ObjectColumns ObjectColumns::of(const SQLite::Statement& query) {
    ObjectColumns columns;
    const std::pair<const char*, int*> wanted[] = {{"id", &columns.id},
                                                   {"name", &columns.name},
                                                   {"content", &columns.content},
                                                   {"parent", &columns.parent},
                                                   {"tableofcontents", &columns.tableOfContents}};
    for (int index = 0; index < query.getColumnCount(); ++index)
        for (const auto& [name, slot] : wanted)
            if (*slot < 0 && sameColumnName(query.getColumnName(index), name))
                *slot = index;

    QStringList missing;
    for (const auto& [name, slot] : wanted) {
        if (slot == &columns.parent)
            break;
        if (*slot < 0)
            missing << QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    }
    if (!missing.isEmpty())
        throw ReleaseUnreadableError(unreadableMessage(
            (missing.size() == 1 ? QStringLiteral("its table \"objects\" has no column %1.")
                                 : QStringLiteral("its table \"objects\" has no columns %1."))
                .arg(missing.join(QStringLiteral(", ")))));
    return columns;
}

DocumentationObjectPtr readObject(const SQLite::Statement& query, const ObjectColumns& columns) {
    auto node = std::make_shared<DocumentationObject>();
    node->ID = query.getColumn(columns.id).getInt64();

    const SQLite::Column name = query.getColumn(columns.name);
    const char* nameText = name.getText();
    node->Name = QString::fromUtf8(nameText, name.getBytes());

    // Pages are the bulk of a release: copy their bytes once, straight from SQLite.
    const SQLite::Column content = query.getColumn(columns.content);
    const char* contentText = content.getText();
    node->Content = QByteArray(contentText, content.getBytes());

    if (columns.parent >= 0)
        node->Parent = query.getColumn(columns.parent).getInt64();
    if (columns.tableOfContents >= 0) {
        const SQLite::Column sections = query.getColumn(columns.tableOfContents);
        const char* sectionsText = sections.getText();
        node->TableOfContents =
            parseTableOfContents(std::string_view(sectionsText, size_t(sections.getBytes())));
    }
    return node;
}

std::optional<nlohmann::ordered_json> parseTableOfContents(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    nlohmann::ordered_json parsed =
        nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}
