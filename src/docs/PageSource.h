#pragma once

#include <QByteArray>
#include <QtGlobal>

// Where the pages of nodes are read when they are shown (see ReleasePages).
class PageSource {
public:
    virtual ~PageSource() = default;

    // The page that `key` names, `bytes` long as the tree was read. Throws
    // ReleaseUnreadableError, with words for the user, when the page cannot be read as it was.
    virtual QByteArray page(qint64 key, qint64 bytes) const = 0;
};
