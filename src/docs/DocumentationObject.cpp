#include "DocumentationObject.h"

#include "HtmlText.h"

namespace {

// A page kept in memory.
class HeldPage : public PageSource {
public:
    explicit HeldPage(QByteArray content) : mContent(std::move(content)) {}
    QByteArray page(qint64, qint64) const override { return mContent; }

private:
    QByteArray mContent;
};

} // namespace

DocumentationObject::~DocumentationObject() {
    // Move every descendant that only this node keeps alive onto a flat list and let them go
    // one by one; each of them then finds its own Children already empty.
    std::vector<std::shared_ptr<DocumentationObject>> pending = std::move(Children);
    while (!pending.empty()) {
        std::shared_ptr<DocumentationObject> node = std::move(pending.back());
        pending.pop_back();
        if (node.use_count() == 1)
            for (auto& child : node->Children)
                pending.push_back(std::move(child));
    }
}

QByteArray DocumentationObject::Content() const {
    if (!mPages || mContentBytes == 0)
        return {};
    return mPages->page(mPageKey, mContentBytes);
}

QByteArray DocumentationObject::SearchText() const {
    if (PageText)
        return *PageText;
    if (!mPages || mContentBytes == 0)
        return {};
    if (std::optional<QByteArray> stored = mPages->storedText(ID))
        return std::move(*stored);
    const QByteArray page = mPages->page(mPageKey, mContentBytes);
    return HtmlText::fromHtml({page.constData(), size_t(page.size())});
}

void DocumentationObject::setPage(std::shared_ptr<const PageSource> source, qint64 key,
                                  qint64 bytes) {
    mPages = std::move(source);
    mPageKey = key;
    mContentBytes = bytes;
}

void DocumentationObject::setContent(QByteArray content) {
    const qint64 bytes = content.size();
    setPage(std::make_shared<HeldPage>(std::move(content)), 0, bytes);
}
