#pragma once

#include "CategoryRows.h"
#include "DocumentationObject.h"
#include "NavigationHistory.h"

#include <QByteArray>
#include <QScopedValueRollback>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// Decides where the browser window goes: choosing a row of the tree, a section, a link between
// pages, back and forward, opening a search result, and re-rendering the page shown while the
// query changes. It keeps what those decisions depend on (the page shown, the section and
// scroll still to come, the history, whether the window is selecting rows itself) and answers
// each event with the commands the window carries out in order. No widget, no web view: its
// sequences are tested on their own.
class BrowserNavigator {
public:
    // The panels of the page panel, numbered as the window's stack.
    enum class Panel { Loading = 0, Home = 1, Viewer = 2, SearchResults = 3 };
    // Where a navigation leads: a node (its page, or the home panel for a node without one),
    // or a panel.
    using Target = std::variant<DocumentationObjectPtr, Panel>;

    // What the navigator asks of the window at the moment it decides.
    struct Window {
        // The node's page; nothing, once the reader has been told why, when the release can no
        // longer give it.
        std::function<std::optional<QByteArray>(const DocumentationObject&)> readPage;
        std::function<Panel()> shownPanel;
        // How far the page shown is scrolled, in page pixels; 0 when none shows.
        std::function<double()> scrollOffset;
        // The query in the search field.
        std::function<QString()> searchText;
    };

    // Commands, carried out by the window in the order given.
    // Selects the node's row with its ancestors opened, without navigating; none: no row.
    struct SelectRow {
        DocumentationObjectPtr node;
    };
    // The animated panel switch; halfway, the window reports panelSwitchReached(target).
    struct SwitchPanel {
        Target target;
    };
    // Composes and loads the node's page, and shows it with its breadcrumb and print button.
    // sameAddress: a re-render of the page shown, which keeps its address and the reader's place.
    // `load` names this load: the window reports the end of it with the same number.
    struct LoadPage {
        DocumentationObjectPtr node;
        QByteArray content;
        bool sameAddress = false;
        quint64 load = 0;
    };
    // The node's page, already loaded, comes forward with its breadcrumb and print button.
    struct RevealPage {
        DocumentationObjectPtr node;
    };
    // The home panel, print button hidden; the breadcrumb is the node's, "Home" for none.
    struct ShowHome {
        DocumentationObjectPtr node;
    };
    // A panel other than the page's (the search results), with the query as breadcrumb.
    struct ShowPanel {
        Panel panel;
    };
    // Fills the results list from the query and shows it.
    struct RunSearch {};
    // Puts the query back into the search field (untouched when it holds it already), marked
    // as searched.
    struct SetQuery {
        QString query;
    };
    struct ScrollToAnchor {
        QString anchor;
    };
    struct ScrollToOffset {
        double offset = 0;
    };
    struct DismissFindBar {};
    // The place to open the release at next time.
    struct SavePlace {
        qint64 node = 0;
        QString section;
    };
    // canGoBack() or canGoForward() may have changed.
    struct HistoryMoved {};

    using Command = std::variant<SelectRow, SwitchPanel, LoadPage, RevealPage, ShowHome, ShowPanel,
                                 RunSearch, SetQuery, ScrollToAnchor, ScrollToOffset,
                                 DismissFindBar, SavePlace, HistoryMoved>;
    using Commands = std::vector<Command>;

    // How an Enter in the search field leads on.
    enum class SearchEntry {
        // The field leaves the home panel; its search runs once it has docked.
        FieldDocks,
        // The results of the query (new, or hidden behind a page) are to show.
        ShowResults,
        // The results of this query show already.
        ResultsShown,
    };

    // While one lives, the window selects rows itself and such a selection leads nowhere.
    class QuietSelection {
    public:
        explicit QuietSelection(BrowserNavigator& navigator)
            : mQuiet(navigator.mSelectingQuietly, true) {}

    private:
        QScopedValueRollback<bool> mQuiet;
    };

    // The anchor at the top of every page.
    static QString topAnchor();

    explicit BrowserNavigator(Window window);

    // The one way an item gets shown. The node shown already only scrolls back to the top.
    Commands navigateTo(const Target& target);
    Commands navigateTo(const DocumentationObjectPtr& node) { return navigateTo(Target(node)); }
    // The panel switch is halfway: the panel is out of sight and the target takes its place.
    // Only the switch started last counts: one that a later navigation replaced does nothing,
    // so a row chosen by a fast key stays chosen.
    Commands panelSwitchReached(const Target& target);
    // A row of the tree was selected (its tag: a node or a section of a node's page).
    Commands rowChosen(const QVariant& tag);
    // The reader moves from a row to its parent's: the parent's page is shown afresh.
    void forgetShownPage() { mShown = nullptr; }
    // A link of the page shown leads to `node`, at `anchor` (none: its top).
    Commands linkFollowed(const DocumentationObjectPtr& node, const QString& anchor);
    // A search result was chosen: its page opens afresh, at `section` when one is given.
    Commands openSearchResult(const DocumentationObjectPtr& node, const QString& section = {});
    Commands searchEntered(SearchEntry entry);
    // The query was edited and the typing paused: the page shown takes its new highlights.
    Commands queryEdited();
    Commands goBack();
    Commands goForward();
    // The reader asks for the home panel (the logo, the breadcrumb's "Home").
    Commands goHome();
    // The release is there: the history starts at `place`, the node the reader left the
    // release at (none: home), scrolled to `section`.
    Commands start(const DocumentationObjectPtr& place, const QString& section);
    // The tab comes to the front again with what it showed when it went behind: `panel`, and
    // the page chosen last scrolled to `offset` (page pixels) when that was the page's panel.
    // Shown at once, without a switch; nothing under way before goes on.
    Commands resume(Panel panel, double offset);
    // The viewer finished the load numbered `load` (LoadPage::load). The end of any other
    // load (one abandoned or replaced meanwhile) scrolls nothing: the scroll waits for its page.
    Commands pageLoaded(quint64 load);

    bool canGoBack() const { return mHistory.canGoBack(); }
    bool canGoForward() const { return mHistory.canGoForward(); }
    // The node whose page was chosen last, if any.
    DocumentationObjectPtr shownNode() const { return mShown; }
    // The section the page being loaded is to scroll to once it is there.
    QString pendingSection() const { return mScrollTarget; }

private:
    using Entry = NavigationHistory::Entry;

    Commands showHistoryEntry(const Entry& entry);
    void keepShownSelection(Commands& out) const;
    void sectionChosen(const SectionTag& section, Commands& out);
    // True when the node's page is there to scroll now; false while it loads.
    bool revealOrLoad(const DocumentationObjectPtr& node, Commands& out);
    // The next load of the node's page, numbered.
    LoadPage loadPage(const DocumentationObjectPtr& node, QByteArray content);
    // The node's page through the panel switch even when it is shown, scrolled to `anchor`
    // (none: to `offset`) once it has loaded; its visit is noted already.
    void showAfresh(const DocumentationObjectPtr& node, double offset, const QString& anchor,
                    Commands& out);
    // Remembers the move to a navigation target / to a place, with the section shown.
    void noteNavigation(const Target& target, Commands& out);
    void noteVisit(const Entry& destination, const QString& section, Commands& out);
    Panel shownPanel() const;

    Window mWindow;
    NavigationHistory mHistory;
    // The node whose page was chosen last.
    DocumentationObjectPtr mShown;
    // The section the page being loaded scrolls to once it is there.
    QString mScrollTarget;
    // Set while the window selects a row itself.
    bool mSelectingQuietly = false;
    // Set while the page shown is rendered again with the query's new highlights.
    bool mRefreshing = false;
    // The results panel, once switched to, runs the search again.
    bool mToSearchPanel = false;
    // Set while a navigation that is no new visit, or one already noted, is under way.
    bool mVisitNoted = false;
    // Where to scroll the node's page once it has loaded: the anchor, else the offset.
    struct PendingScroll {
        DocumentationObjectPtr node;
        double offset = 0;
        QString anchor;
    };
    PendingScroll mPendingScroll;
    // The page read when its navigation started, for the panel switch to show.
    struct PendingPage {
        DocumentationObjectPtr node;
        QByteArray content;
    };
    PendingPage mPendingPage;
    // The target of the panel switch under way, if any: the only one whose middle counts.
    std::optional<Target> mSwitchTarget;
    // The number of the last load asked for; the one the scrolls wait for.
    quint64 mLoads = 0;
};

Q_DECLARE_METATYPE(BrowserNavigator::Target)
