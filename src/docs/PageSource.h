#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Where the pages of nodes are read when they are shown (see ReleasePages).
class PageSource {
public:
    virtual ~PageSource() = default;

    // The page that `key` names, `bytes` long as the tree was read. Throws
    // ReleaseUnreadableError, with words for the user, when the page cannot be read as it was.
    virtual QByteArray page(qint64 key, qint64 bytes) const = 0;
    // The words of the page of the node `id` as the release stores them (HtmlText made them
    // when it was published), or nothing when it stores none for that node. Throws as page does.
    virtual std::optional<QByteArray> storedText(qint64) const { return std::nullopt; }
};
