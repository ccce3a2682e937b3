#pragma once

#include "PageSource.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

// One node of a release: a category, a class or topic, or a member, with its page.
// Parents own their children; a child sees its parent only through a weak reference, so a
// tree has no cycles and is freed when its roots are.
//
// A node holds what the tree and the search need (names, sections, the words of the pages the
// search reads); its page itself stays in the release until it is shown.
class DocumentationObject {
public:
    DocumentationObject() = default;
    // Frees deep subtrees without recursion, so a long chain cannot exhaust the stack.
    ~DocumentationObject();
    DocumentationObject(const DocumentationObject&) = delete;
    DocumentationObject& operator=(const DocumentationObject&) = delete;

    std::vector<std::shared_ptr<DocumentationObject>> Children;
    // The page body, an HTML fragment, read from the release each time it is asked for.
    // Throws ReleaseUnreadableError, with words for the user, when the release file has been
    // removed or has changed since the tree was read.
    QByteArray Content() const;
    qint64 ID = -1;
    QString Name;
    // The row's parent id (0 for a root); navigation follows ParentRef instead.
    qint64 Parent = -1;
    std::weak_ptr<DocumentationObject> ParentRef;
    // The sections of the page; empty when the release gives none or gives invalid JSON.
    std::optional<nlohmann::ordered_json> TableOfContents;
    // The words of the page (HtmlText), UTF-8, when the node holds them: nothing until a search
    // asks for them (SearchTexts::hold), so that opening a release never waits for them.
    std::optional<QByteArray> PageText;
    // The words of the page as the search reads them: those held, else the words the release
    // stores for the node, else made from the page (HtmlText) at once, and not held. Throws
    // ReleaseUnreadableError, as Content does.
    QByteArray SearchText() const;

    // Whether the page has any content, known without reading it.
    bool hasContent() const { return mContentBytes > 0; }
    // The length of the page in bytes, known without reading it.
    qint64 contentBytes() const { return mContentBytes; }
    // Where Content is read from: the page `key` of `source`, `bytes` long.
    void setPage(std::shared_ptr<const PageSource> source, qint64 key, qint64 bytes);
    // Holds `content` itself, for a node made without a release file.
    void setContent(QByteArray content);

private:
    std::shared_ptr<const PageSource> mPages;
    qint64 mPageKey = -1;
    qint64 mContentBytes = 0;
};

using DocumentationObjectPtr = std::shared_ptr<DocumentationObject>;
