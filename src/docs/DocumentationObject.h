#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

// One node of a release: a category, a class or topic, or a member, with its page.
// Parents own their children; a child sees its parent only through a weak reference, so a
// tree has no cycles and is freed when its roots are.
class DocumentationObject {
public:
    DocumentationObject() = default;
    // Frees deep subtrees without recursion, so a long chain cannot exhaust the stack.
    ~DocumentationObject();
    DocumentationObject(const DocumentationObject&) = delete;
    DocumentationObject& operator=(const DocumentationObject&) = delete;

    std::vector<std::shared_ptr<DocumentationObject>> Children;
    // The page body, an HTML fragment, kept as UTF-8 to hold a large release in little memory.
    QByteArray Content;
    qint64 ID = -1;
    QString Name;
    // The row's parent id (0 for a root); navigation follows ParentRef instead.
    qint64 Parent = -1;
    std::weak_ptr<DocumentationObject> ParentRef;
    // The sections of the page; empty when the release gives none or gives invalid JSON.
    std::optional<nlohmann::ordered_json> TableOfContents;
};

using DocumentationObjectPtr = std::shared_ptr<DocumentationObject>;
