// Tabs: the window's reading places, each with its navigator, place and query (ReadingTab),
// and the view lent to the one in front. Which tab comes where is TabOrder's; this is the glue.
#include "windowMain.h"

#include "HomeSearch.h"
#include "ReadingPlaces.h"

#include <QStackedWidget>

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
    });
    mTabs.insert(mTabs.begin() + position, std::move(made));
    return *added;
}

void windowMain::saveTabs() {
    ReadingPlaces::Tabs tabs;
    for (const auto& each : mTabs)
        tabs.places.push_back(each->firstPlace.value_or(each->place));
    tabs.current = mCurrentTab;
    ReadingPlaces::saveTabs(settings, path, tabs);
}
