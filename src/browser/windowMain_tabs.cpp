// Tabs: the window's reading places, each with its navigator, place and query (ReadingTab),
// and the one view lent to the tab in front. A tab behind keeps its place, not a page: it is
// shown afresh when it comes to the front. Which tab comes where is TabOrder's; this is the glue.
#include "windowMain.h"

#include "CategoryRows.h"
#include "DocumentationDatabase.h"
#include "EventWatch.h"
#include "HomeSearch.h"
#include "ListBox.h"
#include "PageComposer.h"
#include "ReadingPlaces.h"
#include "ReleaseNodes.h"
#include "TabOrder.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QWebEngineView>

ReadingTab& windowMain::addTab(int position) {
    auto made = std::make_unique<ReadingTab>(
        BrowserNavigator::Window{
            .readPage = [this](const DocumentationObject& node) { return pageOf(node); },
            .shownPanel = [this] { return BrowserNavigator::Panel(pages->currentIndex()); },
            .scrollOffset = [this] { return pageScrollOffset(); },
            .searchText = [this] { return HomeSearch1->SearchText(); }},
        [this](const ReadingTab& asking) { return &tab() == &asking; });
    ReadingTab* added = made.get();
    connect(added, &ReadingTab::headerChanged, this, [this, added] {
        if (&tab() == added)
            showHeader();
        updateTabBar();
    });
    mTabs.insert(mTabs.begin() + position, std::move(made));
    if (position <= mCurrentTab && mTabs.size() > 1)
        ++mCurrentTab;
    if (tabBar) {
        const QSignalBlocker quiet(tabBar);
        tabBar->insertTab(position, added->header().title);
        tabBar->setCurrentIndex(mCurrentTab);
    }
    return *added;
}

void windowMain::setUpTabs() {
    tabBar = new QTabBar(this);
    tabBar->setObjectName(QStringLiteral("tabBar"));
    tabBar->setDocumentMode(true);
    tabBar->setExpanding(false);
    tabBar->setTabsClosable(true);
    tabBar->setElideMode(Qt::ElideRight);
    tabBar->setUsesScrollButtons(true);
    tabBar->setMovable(true);
    // The keys switch tabs; Tab itself goes round the tree, the header and the page.
    tabBar->setFocusPolicy(Qt::NoFocus);
    for (const auto& each : mTabs)
        tabBar->addTab(each->header().title);
    tabBar->setCurrentIndex(mCurrentTab);
    tabBar->hide();
    connect(tabBar, &QTabBar::currentChanged, this, &windowMain::showTab);
    connect(tabBar, &QTabBar::tabCloseRequested, this, &windowMain::closeTab);
    connect(tabBar, &QTabBar::tabMoved, this, &windowMain::moveTab);
    new EventWatch(tabBar, [this](QEvent* event) {
        const QEvent::Type type = event->type();
        return (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
               tabBar_CloseOnMiddleClick(*static_cast<QMouseEvent*>(event));
    });
    // A row of the tree opens behind, as a link of the page does. Only clicks reach the
    // window: the viewport also hears of focus while the window is being taken down.
    new EventWatch(listCategories->viewport(), [this](QEvent* event) {
        const QEvent::Type type = event->type();
        return (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                type == QEvent::MouseButtonDblClick) &&
               listCategories_OpenBehind(*static_cast<QMouseEvent*>(event));
    });
}

void windowMain::newTab() {
    if (!mTreeFilled)
        return;
    ReadingTab& added = addTab(int(mTabs.size()));
    added.firstPlace = ReadingPlaces::Place{};
    showTab(int(mTabs.size()) - 1);
}

void windowMain::closeTab(int index) {
    if (index < 0 || index >= int(mTabs.size()))
        return;
    if (mTabs.size() == 1) {
        close();
        return;
    }
    const bool inFront = index == mCurrentTab;
    const int next = TabOrder::afterClose(int(mTabs.size()), mCurrentTab, index);
    // The tab lives until its successor is in front: nothing asks a tab that has gone.
    std::unique_ptr<ReadingTab> closing = std::move(mTabs[size_t(index)]);
    mTabs.erase(mTabs.begin() + index);
    {
        const QSignalBlocker quiet(tabBar);
        tabBar->removeTab(index);
    }
    if (inFront) {
        enterTab(next);
        updateTabBar();
    } else {
        mCurrentTab = next;
        {
            const QSignalBlocker quiet(tabBar);
            tabBar->setCurrentIndex(next);
        }
        saveTabs();
        const bool barWasShown = tabBar->isVisibleTo(this);
        updateTabBar();
        keepPageStill(barWasShown);
    }
}

void windowMain::moveTab(int from, int to) {
    if (from < 0 || to < 0 || from >= int(mTabs.size()) || to >= int(mTabs.size()))
        return;
    // The bar has moved its own tab already, and keeps the one in front in front.
    std::unique_ptr<ReadingTab> moved = std::move(mTabs[size_t(from)]);
    mTabs.erase(mTabs.begin() + from);
    mTabs.insert(mTabs.begin() + to, std::move(moved));
    mCurrentTab = tabBar->currentIndex();
    // Tabs opened behind since are no longer in turn after the one in front.
    mOpenedBehind = 0;
    saveTabs();
}

bool windowMain::tabBar_CloseOnMiddleClick(const QMouseEvent& click) {
    if (click.button() != Qt::MiddleButton)
        return false;
    const int index = tabBar->tabAt(click.position().toPoint());
    if (index < 0)
        return false;
    // The press is taken too, so nothing under the bar hears half a click.
    if (click.type() == QEvent::MouseButtonRelease)
        closeTab(index);
    return true;
}

void windowMain::showTab(int index) {
    if (index < 0 || index >= int(mTabs.size()) || index == mCurrentTab)
        return;
    leaveTab();
    enterTab(index);
}

void windowMain::cycleTab(int steps) {
    if (mTabs.size() > 1)
        showTab(TabOrder::cycled(int(mTabs.size()), mCurrentTab, steps));
}

void windowMain::leaveTab() {
    hideNames();
    ReadingTab& leaving = tab();
    leaving.behind = {BrowserNavigator::Panel(pages->currentIndex()), pageScrollOffset(),
                      HomeSearch1->SearchText()};
    // The end of the page it was loading is no longer any tab's.
    mLoadAwaitedAddress.clear();
}

void windowMain::enterTab(int index) {
    mCurrentTab = index;
    mOpenedBehind = 0;
    {
        const QSignalBlocker quiet(tabBar);
        tabBar->setCurrentIndex(index);
    }
    ReadingTab& entering = tab();
    {
        // The tab's own query, put back without refreshing any page.
        const QSignalBlocker quiet(HomeSearch1);
        HomeSearch1->setSearchText(entering.behind.query);
        HomeSearch1->isChanged = false;
    }
    if (const std::optional<ReadingPlaces::Place> first = std::exchange(entering.firstPlace, {})) {
        entering.place = *first;
        const DocumentationObjectPtr node =
            ddb ? ReleaseNodes::findById(ddb->Items(), first->node) : nullptr;
        carryOut(navigator().start(node, node ? first->section : QString()));
        if (!node)
            carryOut(navigator().resume(BrowserNavigator::Panel::Home, 0));
    } else {
        carryOut(navigator().resume(entering.behind.panel, entering.behind.scrollOffset));
    }
    showHeader();
    updateTabBar();
    saveTabs();
}

void windowMain::openBehind(const DocumentationObjectPtr& node, const QString& anchor) {
    if (!node || !mTreeFilled)
        return;
    const int at = TabOrder::behind(mCurrentTab, mOpenedBehind++);
    const bool barWasShown = tabBar->isVisibleTo(this);
    ReadingTab& added = addTab(std::min(at, int(mTabs.size())));
    added.firstPlace = ReadingPlaces::Place{node->ID, anchor};
    added.setHeader(headerFor(node));
    saveTabs();
    updateTabBar();
    keepPageStill(barWasShown);
}

void windowMain::keepPageStill(bool barWasShown) {
    const bool barShown = tabBar->isVisibleTo(this);
    if (barShown == barWasShown || !viewer || pages->currentIndex() != PanelViewer)
        return;
    // The page scrolls in its own pixels, the bar is measured in zoomed ones.
    const int height = tabBar->sizeHint().height();
    runPageScript(
        PageComposer::scrollByScript((barShown ? height : -height) / viewer->zoomFactor()));
}

bool windowMain::listCategories_OpenBehind(const QMouseEvent& click) {
    const QEvent::Type type = click.type();
    const bool behind =
        click.button() == Qt::MiddleButton ||
        (click.button() == Qt::LeftButton && click.modifiers().testFlag(Qt::ControlModifier));
    if (!behind)
        return false;
    // The whole click is taken: the row in front stays selected.
    if (type != QEvent::MouseButtonPress)
        return true;
    const int row = listCategories->indexAt(click.position().toPoint()).row();
    if (row < 0)
        return true;
    const QVariant tag = listCategories->rowTag(row);
    if (const std::optional<SectionTag> section = CategoryRows::sectionOf(tag))
        openBehind(section->parentRef.lock(), section->id);
    else
        openBehind(CategoryRows::nodeOf(tag), QString());
    return true;
}

std::optional<ReadingPlaces::Place> windowMain::restoreTabs() {
    const std::optional<ReadingPlaces::Tabs> stored = ReadingPlaces::loadTabs(settings, path);
    if (!stored)
        return std::nullopt;
    const std::vector<ReadingPlaces::Place>& places = stored->places;
    const int front = stored->current;
    // The tab made with the window is the one in front; the others come round it.
    for (int index = 0; index < int(places.size()); ++index) {
        if (index == front)
            continue;
        ReadingTab& restored = addTab(index);
        restored.firstPlace = places[size_t(index)];
        restored.setHeader(headerFor(
            ddb ? ReleaseNodes::findById(ddb->Items(), places[size_t(index)].node) : nullptr));
    }
    tab().place = places[size_t(front)];
    updateTabBar();
    return places[size_t(front)];
}

ReadingTab::Header windowMain::headerFor(const DocumentationObjectPtr& node) const {
    ReadingTab::Header header;
    if (node) {
        header.title = node->Name;
        header.breadcrumb = getBreadcrumb(*node);
        header.printable = true;
    }
    return header;
}

void windowMain::updateTabBar() {
    if (!tabBar)
        return;
    for (int index = 0; index < int(mTabs.size()) && index < tabBar->count(); ++index) {
        const ReadingTab::Header& header = mTabs[size_t(index)]->header();
        tabBar->setTabText(index, header.title);
        tabBar->setTabToolTip(index, header.breadcrumb);
    }
    // One tab shows no bar: the window looks as it does without tabs.
    const bool several = mTabs.size() > 1;
    if (tabBar->isVisibleTo(this) != several) {
        tabBar->setVisible(several);
        layoutContent();
    }
}

void windowMain::saveTabs() {
    ReadingPlaces::Tabs tabs;
    for (const auto& each : mTabs)
        tabs.places.push_back(each->firstPlace.value_or(each->place));
    tabs.current = mCurrentTab;
    ReadingPlaces::saveTabs(settings, path, tabs);
}

QRect windowMain::sidebarArea() const {
    return contentsRect();
}

QRect windowMain::contentArea() const {
    QRect area = contentsRect();
    if (tabBar && tabBar->isVisibleTo(this))
        area.setTop(area.top() + tabBar->sizeHint().height());
    return area;
}
