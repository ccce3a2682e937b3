// Navigation: carrying out what the navigator decides, the panel switch, and keeping the tree
// in step. Where each event leads is decided in BrowserNavigator; this is the glue.
#include "windowMain.h"

#include "CategoryRows.h"
#include "FindBar.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "PageComposer.h"
#include "ReadingPlaces.h"
#include "TesselAnimatorControl.h"
#include "TesselAnimatorKeyframe.h"
#include "TesselMaterialIconsButton.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>

namespace {

// Each half of a panel switch lasts this long: the pages shrink to zero height, then grow back, so
// a whole switch takes 500 ms.
constexpr qint64 HalfSwitchMilliseconds = 250;

// The navigator names the panels of the stack by the same numbers.
static_assert(int(BrowserNavigator::Panel::Loading) == windowMain::PanelLoading);
static_assert(int(BrowserNavigator::Panel::Home) == windowMain::PanelHome);
static_assert(int(BrowserNavigator::Panel::Viewer) == windowMain::PanelViewer);
static_assert(int(BrowserNavigator::Panel::SearchResults) == windowMain::PanelSearchResults);

// Merges the lambdas below into one visitor, so std::visit calls the lambda whose parameter
// matches the command's alternative; the deduction guide on the next line lets the braced list of
// lambdas name the type.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

// Commands run one at a time in the order the navigator listed them, so a later one sees what an
// earlier one already changed.
void windowMain::carryOut(const BrowserNavigator::Commands& commands) {
    for (const BrowserNavigator::Command& command : commands)
        carryOut(command);
}

void windowMain::carryOut(const BrowserNavigator::Command& command) {
    using Nav = BrowserNavigator;
    // std::visit needs a matching handler for every alternative of the command variant, so a
    // command type added to the navigator without a lambda here fails to compile.
    std::visit(Overloaded{
                   [this](const Nav::SelectRow& select) { selectItem(select.node); },
                   [this](const Nav::SwitchPanel& to) { startPanelSwitch(to.target); },
                   [this](const Nav::LoadPage& load) {
                       // The header shows the page's title and breadcrumb and allows printing
                       // before the content starts loading.
                       showPageHeader(*load.node, true);
                       loadContent(load.content, load.sameAddress, load.load);
                   },
                   [this](const Nav::RevealPage& reveal) {
                       pages->setCurrentIndex(PanelViewer);
                       showPageHeader(*reveal.node, true);
                   },
                   [this](const Nav::ShowHome& home) {
                       // Without a node, a plain "Home" header is built, and the back and forward
                       // buttons take their state from the navigator's history.
                       if (home.node)
                           showPageHeader(*home.node, false);
                       else
                           tab().setHeader({.title = QStringLiteral("Home"),
                                            .breadcrumb = QStringLiteral("Home"),
                                            .printable = false,
                                            .canGoBack = navigator().canGoBack(),
                                            .canGoForward = navigator().canGoForward()});
                       pages->setCurrentIndex(PanelHome);
                   },
                   [this](const Nav::ShowPanel& show) {
                       showSearchBreadcrumb();
                       const int panel = int(show.panel);
                       // A panel number outside the stack leaves the current panel in front, but
                       // the header below is still marked not printable.
                       if (panel >= 0 && panel < pages->count())
                           pages->setCurrentIndex(panel);
                       ReadingTab::Header header = tab().header();
                       header.printable = false;
                       tab().setHeader(header);
                   },
                   [this](const Nav::RunSearch&) { executeSearch(); },
                   [this](const Nav::SetQuery& set) {
                       if (HomeSearch1->SearchText() != set.query)
                           HomeSearch1->setSearchText(set.query);
                       // Cleared even when the text was already equal, so the field counts as
                       // unchanged after any SetQuery.
                       HomeSearch1->isChanged = false;
                   },
                   [this](const Nav::ScrollToAnchor& scroll) {
                       runPageScript(PageComposer::scrollIntoViewScript(scroll.anchor));
                   },
                   [this](const Nav::ScrollToOffset& scroll) {
                       runPageScript(PageComposer::scrollToOffsetScript(scroll.offset));
                   },
                   [this](const Nav::DismissFindBar&) {
                       if (mFindBar)
                           mFindBar->dismiss();
                   },
                   [this](const Nav::SavePlace& place) {
                       tab().place = {place.node, place.section};
                       saveTabs();
                   },
                   [this](const Nav::HistoryMoved&) { updateHistoryButtons(); },
               },
               command);
}

void windowMain::startPanelSwitch(const BrowserNavigator::Target& target) {
    // The keyframe is added between the two resizes, so it is reached while the pages are
    // collapsed; its Tag carries the target to onPanelSwitchKeyframe.
    auto keyframe = std::make_shared<TesselAnimatorKeyframe>(QStringLiteral("panelSwitch"), 0);
    keyframe->Tag = QVariant::fromValue(target);
    // Created on the first switch and reused for every later one, so the Playing check elsewhere
    // reads one animator.
    if (!panelAnimator)
        panelAnimator = std::make_shared<TesselAnimatorControl>(pages);
    // If the window is destroyed before the keyframe is reached, self becomes null and the
    // callback does nothing.
    QPointer<windowMain> self(this);
    panelAnimator
        ->Resize(pages->width(), 0, HalfSwitchMilliseconds, TesselAnimator::Easings::SineOut)
        .AddKeyframe(keyframe)
        .Resize(pages->width(), height() - pages->y(), HalfSwitchMilliseconds,
                TesselAnimator::Easings::SineOut)
        .OnKeyframe([self](const std::shared_ptr<TesselAnimatorKeyframe>& reached) {
            if (self)
                self->onPanelSwitchKeyframe(reached);
        })
        .Play(true);
}

void windowMain::onPanelSwitchKeyframe(const std::shared_ptr<TesselAnimatorKeyframe>& keyframe) {
    // The keyframe carries the target its switch was started for.
    if (!keyframe || keyframe->Tag.metaType() != QMetaType::fromType<BrowserNavigator::Target>())
        return;
    // The navigator decides what the collapsed pages show next; its commands run before the second
    // resize grows them back to the window's bottom (window 800 high, pages at y 120: 680).
    carryOut(navigator().panelSwitchReached(keyframe->Tag.value<BrowserNavigator::Target>()));
}

void windowMain::selectItem(const DocumentationObjectPtr& node) {
    // Held for the whole method, so every change of selected row below happens under the
    // navigator's quiet guard.
    const BrowserNavigator::QuietSelection quiet(navigator());
    if (!node) {
        listCategories->setSelectedRow(-1);
        return;
    }
    std::vector<DocumentationObjectPtr> ancestors;
    // Climbs through weak parent links; the chain ends at the root or at a parent that no longer
    // exists.
    for (DocumentationObjectPtr parent = node->ParentRef.lock(); parent;
         parent = parent->ParentRef.lock()) {
        ancestors.push_back(parent);
        if (ancestors.size() > 100000)
            break; // a looping chain of parents cannot hold the window
    }
    // Root first, so expanding each ancestor adds its children's rows before the next ancestor is
    // searched for.
    std::reverse(ancestors.begin(), ancestors.end());
    // Root first, so each next ancestor's row exists by the time it is looked for.
    for (const DocumentationObjectPtr& ancestor : ancestors) {
        const int row = findItemIndex(ancestor);
        if (row >= 0)
            listCategories->setExpanded(row, true);
    }
    // If the node has no row even after its ancestors are expanded, the current selection is left
    // as it was.
    const int row = findItemIndex(node);
    if (row >= 0)
        listCategories->setSelectedRow(row);
}

// A linear scan of the visible rows that returns the first row holding the node, or -1 for a null
// or absent node.
int windowMain::findItemIndex(const DocumentationObjectPtr& node) const {
    if (!node)
        return -1;
    for (int row = 0; row < listCategories->rowCount(); ++row)
        if (CategoryRows::nodeOf(listCategories->rowTag(row)) == node)
            return row;
    return -1;
}

void windowMain::selectParent(int row) {
    const DocumentationObjectPtr parent = CategoryRows::parentOf(listCategories->rowTag(row));
    if (!parent)
        return;
    int found = -1;
    // Parents sit above their children, so the scan goes upward from the row just above and stops
    // at the nearest match; none found leaves -1, which clears the selection.
    for (int above = row - 1; above >= 0 && found < 0; --above)
        if (CategoryRows::nodeOf(listCategories->rowTag(above)) == parent)
            found = above;
    // The navigator drops its shown page before the selection moves to the parent row.
    navigator().forgetShownPage();
    listCategories->setSelectedRow(found);
}

void windowMain::showSearchBreadcrumb() {
    ReadingTab::Header header = tab().header();
    header.breadcrumb =
        QStringLiteral("Search > '") + HomeSearch1->SearchText() + QStringLiteral("']");
    // The tab's title becomes the query itself; the rest of the header keeps what it held.
    header.title = HomeSearch1->SearchText();
    tab().setHeader(header);
}

void windowMain::showPageHeader(const DocumentationObject& node, bool printable) {
    ReadingTab::Header header = tab().header();
    header.title = node.Name;
    header.breadcrumb = getBreadcrumb(node);
    // Pages pass true here and the home panel passes false, so only a shown page can be printed.
    header.printable = printable;
    tab().setHeader(header);
}

// Builds the breadcrumb through CategoryRows, the same helper that maps rows to nodes in the tree.
QString windowMain::getBreadcrumb(const DocumentationObject& node) const {
    return CategoryRows::getBreadcrumb(node);
}
