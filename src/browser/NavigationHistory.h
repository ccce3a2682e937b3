#pragma once

#include "DocumentationObject.h"

#include <QString>

#include <deque>
#include <memory>
#include <optional>

// Where the reader of one window has been, for going back and forward: the home panel, a
// node's page at a scroll offset, or the search results of a query. A new visit drops the
// places ahead of the current one, as browsers do, and the oldest places go once the bound is
// reached, so a long session holds a fixed amount of memory.
class NavigationHistory {
public:
    static constexpr int DefaultLimit = 1000;

    enum class Kind { Home, Page, Results };
    struct Entry {
        Kind kind = Kind::Home;
        // The page's node (Page). Weak: the history never keeps a closed release alive.
        std::weak_ptr<DocumentationObject> node;
        // The query whose results were shown (Results).
        QString query;
        // How far the page was scrolled when the reader left it, in page pixels.
        double scrollOffset = 0;

        static Entry home() { return {}; }
        static Entry page(const DocumentationObjectPtr& node) { return {Kind::Page, node, {}, 0}; }
        static Entry results(const QString& query) { return {Kind::Results, {}, query, 0}; }
    };

    explicit NavigationHistory(int limit = DefaultLimit);

    // Forgets everything; the reader is at `current`.
    void reset(const Entry& current);
    // The reader leaves the current place, scrolled to departureOffset, for `destination`.
    void visit(const Entry& destination, double departureOffset);
    bool canGoBack() const { return mIndex > 0; }
    bool canGoForward() const { return mIndex >= 0 && mIndex + 1 < int(mEntries.size()); }
    // Leaves the current place, scrolled to departureOffset, for the one before (after) it;
    // the place to show, or nothing when there is none.
    std::optional<Entry> goBack(double departureOffset);
    std::optional<Entry> goForward(double departureOffset);

    const Entry* current() const { return mIndex >= 0 ? &mEntries[size_t(mIndex)] : nullptr; }
    int size() const { return int(mEntries.size()); }
    int index() const { return mIndex; }
    int limit() const { return mLimit; }

private:
    std::optional<Entry> moveTo(int index, double departureOffset);

    std::deque<Entry> mEntries;
    int mIndex = -1;
    int mLimit;
};
