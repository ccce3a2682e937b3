#include "BrowserNavigator.h"

#include <utility>

namespace {

bool hasPage(const DocumentationObject& node) {
    return node.TableOfContents.has_value() || node.hasContent();
}

void append(BrowserNavigator::Commands& out, BrowserNavigator::Commands more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}

} // namespace

QString BrowserNavigator::topAnchor() {
    return QStringLiteral("tesseldocs_backtotop");
}

BrowserNavigator::BrowserNavigator(Window window) : mWindow(std::move(window)) {}

BrowserNavigator::Panel BrowserNavigator::shownPanel() const {
    return mWindow.shownPanel ? mWindow.shownPanel() : Panel::Loading;
}

BrowserNavigator::Commands BrowserNavigator::navigateTo(const Target& target) {
    Commands out;
    const DocumentationObjectPtr* node = std::get_if<DocumentationObjectPtr>(&target);
    const bool isShown = node && *node && *node == mShown;
    if (isShown && !mRefreshing) {
        out.push_back(ScrollToAnchor{topAnchor()});
        return out;
    }
    // The page is read before anything moves: one the release can no longer give is refused
    // here, with the page shown still in sight.
    mPendingPage = {};
    if (node && *node && hasPage(**node)) {
        std::optional<QByteArray> content = mWindow.readPage(**node);
        if (!content) {
            keepShownSelection(out);
            return out;
        }
        mPendingPage = {*node, std::move(*content)};
    }
    noteNavigation(target, out);
    if (node && *node)
        out.push_back(SelectRow{*node});
    // This switch replaces any still under way: that one's middle will do nothing.
    mSwitchTarget = target;
    if (isShown) {
        // The same page again: no switch to wait for.
        append(out, panelSwitchReached(target));
        return out;
    }
    out.push_back(SwitchPanel{target});
    return out;
}

BrowserNavigator::Commands BrowserNavigator::panelSwitchReached(const Target& target) {
    Commands out;
    // A switch replaced by a later navigation shows nothing: replaying it would select its
    // row again over the one chosen since.
    if (mSwitchTarget != target)
        return out;
    mSwitchTarget.reset();
    // The results search again only when this switch was started to show them.
    const bool toSearchPanel = std::exchange(mToSearchPanel, false);
    if (const DocumentationObjectPtr* found = std::get_if<DocumentationObjectPtr>(&target)) {
        const DocumentationObjectPtr node = *found;
        if (!node)
            return out;
        // An offset or anchor still waiting for another page no longer applies.
        if (mPendingScroll.node != node)
            mPendingScroll = {};
        const bool withPage = hasPage(*node);
        std::optional<QByteArray> content;
        if (!withPage)
            content.emplace();
        else if (mPendingPage.node == node)
            content = std::move(mPendingPage.content);
        else
            content = mWindow.readPage(*node);
        mPendingPage = {};
        if (!content) {
            // The reader has been told why; the page shown stays, and so does its row.
            keepShownSelection(out);
            return out;
        }
        out.push_back(SelectRow{node});
        if (withPage) {
            out.push_back(loadPage(node, std::move(*content)));
            mShown = node;
        } else {
            out.push_back(ShowHome{node});
            mScrollTarget.clear();
            mShown = nullptr;
        }
        return out;
    }
    const Panel panel = std::get<Panel>(target);
    mPendingScroll = {};
    out.push_back(ShowPanel{panel});
    if (toSearchPanel && panel == Panel::SearchResults)
        out.push_back(RunSearch{});
    return out;
}

BrowserNavigator::LoadPage BrowserNavigator::loadPage(const DocumentationObjectPtr& node,
                                                      QByteArray content) {
    return LoadPage{node, std::move(content), mRefreshing, ++mLoads};
}

BrowserNavigator::Commands BrowserNavigator::rowChosen(const QVariant& tag) {
    if (mSelectingQuietly)
        return {};
    if (const std::optional<SectionTag> section = CategoryRows::sectionOf(tag)) {
        Commands out;
        sectionChosen(*section, out);
        return out;
    }
    if (const DocumentationObjectPtr node = CategoryRows::nodeOf(tag))
        return navigateTo(node);
    return {};
}

void BrowserNavigator::sectionChosen(const SectionTag& section, Commands& out) {
    mScrollTarget = section.id;
    const DocumentationObjectPtr node = section.parentRef.lock();
    if (node) {
        noteVisit(Entry::page(node), section.id, out);
        // Shown directly: a switch still under way would cover it.
        mSwitchTarget.reset();
        if (!revealOrLoad(node, out))
            return; // the page still loading scrolls once it is there, not the one it replaces
    }
    mScrollTarget.clear();
    out.push_back(ScrollToAnchor{section.id});
}

bool BrowserNavigator::revealOrLoad(const DocumentationObjectPtr& node, Commands& out) {
    if (node == mShown) {
        // The page is already loaded and scrolls at once. It may be hidden behind the search
        // results, though: it comes forward as it is.
        if (shownPanel() != Panel::Viewer)
            out.push_back(RevealPage{node});
        return true;
    }
    std::optional<QByteArray> content = mWindow.readPage(*node);
    if (!content) {
        // The reader has been told why; the page shown holds no such section.
        mScrollTarget.clear();
        return false;
    }
    mShown = node;
    out.push_back(loadPage(node, std::move(*content)));
    return false;
}

void BrowserNavigator::showAfresh(const DocumentationObjectPtr& node, double offset,
                                  const QString& anchor, Commands& out) {
    mPendingScroll = {node, offset, anchor};
    const QScopedValueRollback noted(mVisitNoted, true);
    mShown = nullptr;
    append(out, navigateTo(node));
}

void BrowserNavigator::keepShownSelection(Commands& out) const {
    out.push_back(SelectRow{mShown});
}

BrowserNavigator::Commands BrowserNavigator::linkFollowed(const DocumentationObjectPtr& node,
                                                          const QString& anchor) {
    Commands out;
    if (!node)
        return out;
    const QString scrollAnchor = anchor.isEmpty() ? topAnchor() : anchor;
    noteVisit(Entry::page(node), anchor, out);
    if (node == mShown && shownPanel() == Panel::Viewer) {
        // Another place on the page shown: no reload, only a scroll.
        out.push_back(ScrollToAnchor{scrollAnchor});
        return out;
    }
    // Shown afresh with its animation, even when it was the page before the results.
    showAfresh(node, 0, scrollAnchor, out);
    return out;
}

BrowserNavigator::Commands BrowserNavigator::openSearchResult(const DocumentationObjectPtr& node,
                                                              const QString& section) {
    if (!node)
        return {};
    // Always through the animated switch, even to the page shown before the search.
    if (section.isEmpty()) {
        mShown = nullptr;
        return navigateTo(node);
    }
    Commands out;
    noteVisit(Entry::page(node), section, out);
    showAfresh(node, 0, section, out);
    return out;
}

BrowserNavigator::Commands BrowserNavigator::searchEntered(SearchEntry entry) {
    Commands out;
    // A switch to the results still under way finds its search answered by this one.
    mToSearchPanel = false;
    switch (entry) {
    case SearchEntry::FieldDocks:
        noteVisit(Entry::results(mWindow.searchText()), {}, out);
        break;
    case SearchEntry::ShowResults:
        mToSearchPanel = true;
        append(out, navigateTo(Panel::SearchResults));
        break;
    case SearchEntry::ResultsShown:
        break;
    }
    return out;
}

BrowserNavigator::Commands BrowserNavigator::queryEdited() {
    // Nothing to refresh when no node's page is shown (a section's page is its node's).
    // A switch under way (to the results, say) is not to be replaced by the same page again.
    if (shownPanel() != Panel::Viewer || !mShown || mSwitchTarget)
        return {};
    const QScopedValueRollback refreshing(mRefreshing, true);
    return navigateTo(mShown);
}

BrowserNavigator::Commands BrowserNavigator::goBack() {
    Commands out;
    if (const std::optional<Entry> entry = mHistory.goBack(mWindow.scrollOffset()))
        out = showHistoryEntry(*entry);
    out.push_back(HistoryMoved{});
    return out;
}

BrowserNavigator::Commands BrowserNavigator::goForward() {
    Commands out;
    if (const std::optional<Entry> entry = mHistory.goForward(mWindow.scrollOffset()))
        out = showHistoryEntry(*entry);
    out.push_back(HistoryMoved{});
    return out;
}

BrowserNavigator::Commands BrowserNavigator::goHome() {
    Commands out;
    noteVisit(Entry::home(), {}, out);
    out.push_back(DismissFindBar{});
    out.push_back(SelectRow{nullptr});
    out.push_back(ShowHome{nullptr});
    mScrollTarget.clear();
    mPendingScroll = {};
    mToSearchPanel = false;
    mShown = nullptr;
    return out;
}

BrowserNavigator::Commands BrowserNavigator::showHistoryEntry(const Entry& entry) {
    Commands out;
    const QScopedValueRollback noted(mVisitNoted, true);
    out.push_back(DismissFindBar{});
    switch (entry.kind) {
    case NavigationHistory::Kind::Home:
        // Home shows at once: neither a switch under way nor a scroll waiting for a page goes on.
        mSwitchTarget.reset();
        mPendingScroll = {};
        out.push_back(SelectRow{nullptr});
        out.push_back(ShowHome{nullptr});
        mScrollTarget.clear();
        mShown = nullptr;
        break;
    case NavigationHistory::Kind::Page: {
        const DocumentationObjectPtr node = entry.node.lock();
        if (!node)
            break;
        out.push_back(SavePlace{node->ID, {}});
        mScrollTarget.clear();
        if (node == mShown && shownPanel() == Panel::Viewer) {
            mSwitchTarget.reset();
            mPendingScroll = {};
            out.push_back(ScrollToOffset{entry.scrollOffset});
            break;
        }
        showAfresh(node, entry.scrollOffset, {}, out);
        break;
    }
    case NavigationHistory::Kind::Results:
        out.push_back(SetQuery{entry.query});
        mToSearchPanel = true;
        append(out, navigateTo(Panel::SearchResults));
        break;
    }
    return out;
}

BrowserNavigator::Commands BrowserNavigator::start(const DocumentationObjectPtr& place,
                                                   const QString& section) {
    Commands out;
    mHistory.reset(Entry::home());
    out.push_back(HistoryMoved{});
    if (!place)
        return out; // a page that is gone leaves the reader at home
    mHistory.reset(Entry::page(place));
    const QScopedValueRollback noted(mVisitNoted, true);
    if (!section.isEmpty())
        mPendingScroll = {place, 0, section};
    append(out, navigateTo(place));
    return out;
}

BrowserNavigator::Commands BrowserNavigator::resume(Panel panel, double offset) {
    Commands out;
    mSwitchTarget.reset();
    mPendingScroll = {};
    mPendingPage = {};
    mScrollTarget.clear();
    mToSearchPanel = false;
    out.push_back(DismissFindBar{});
    std::optional<QByteArray> content;
    if (panel == Panel::Viewer && mShown)
        content = mWindow.readPage(*mShown);
    if (content) {
        mPendingScroll = {mShown, offset, {}};
        out.push_back(SelectRow{mShown});
        out.push_back(loadPage(mShown, std::move(*content)));
    } else if (panel == Panel::SearchResults) {
        out.push_back(SelectRow{nullptr});
        out.push_back(ShowPanel{panel});
        out.push_back(RunSearch{});
    } else {
        // Home, or a page the release can no longer give (the reader has been told why).
        mShown = nullptr;
        out.push_back(SelectRow{nullptr});
        out.push_back(ShowHome{nullptr});
    }
    out.push_back(HistoryMoved{});
    return out;
}

BrowserNavigator::Commands BrowserNavigator::pageLoaded(quint64 load) {
    Commands out;
    // The engine also reports the end of loads it abandoned (the refused load of a release
    // link) or that a later one replaced, and on a busy machine it may do so after the next
    // page was asked for: only the last load asked for takes the scroll.
    if (load != mLoads)
        return out;
    if (!mScrollTarget.isEmpty())
        out.push_back(ScrollToAnchor{mScrollTarget});
    mScrollTarget.clear();
    // Only the page it waits for takes it.
    if (mPendingScroll.node && mPendingScroll.node == mShown) {
        const PendingScroll pending = std::exchange(mPendingScroll, {});
        if (pending.anchor.isEmpty())
            out.push_back(ScrollToOffset{pending.offset});
        else
            out.push_back(ScrollToAnchor{pending.anchor});
    }
    return out;
}

void BrowserNavigator::noteNavigation(const Target& target, Commands& out) {
    if (mRefreshing)
        return; // the same page again, with the query's new highlights
    if (const DocumentationObjectPtr* node = std::get_if<DocumentationObjectPtr>(&target)) {
        if (*node)
            noteVisit(Entry::page(*node), mScrollTarget, out);
    } else if (std::get<Panel>(target) == Panel::SearchResults) {
        noteVisit(Entry::results(mWindow.searchText()), {}, out);
    }
}

void BrowserNavigator::noteVisit(const Entry& destination, const QString& section, Commands& out) {
    if (mVisitNoted)
        return;
    // A new place: an offset still waiting for an earlier page no longer applies.
    mPendingScroll = {};
    mHistory.visit(destination, mWindow.scrollOffset());
    out.push_back(HistoryMoved{});
    if (const DocumentationObjectPtr node = destination.node.lock())
        out.push_back(SavePlace{node->ID, section});
}
