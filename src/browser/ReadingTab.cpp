/*
 * Connects a tab's navigator to the window's view and stores the header the tab shows. Each place
 * query the navigator makes goes either to the live view or to the place the tab kept while
 * behind. The header is replaced only when it differs, and only a real change raises
 * headerChanged.
 */
#include "ReadingTab.h"

// Each getter asks inFront at the moment it is called, so a tab that moves to the front or behind
// needs no rewiring. readPage is passed straight through whether the tab is in front or not.
ReadingTab::ReadingTab(BrowserNavigator::Window view,
                       std::function<bool(const ReadingTab&)> inFront, QObject* parent)
    : QObject(parent),
      mNavigator(
          {.readPage = view.readPage,
           .shownPanel = [this, view,
                          inFront] { return inFront(*this) ? view.shownPanel() : behind.panel; },
           .scrollOffset =
               [this, view, inFront] {
                   return inFront(*this) ? view.scrollOffset() : behind.scrollOffset;
               },
           .searchText = [this, view,
                          inFront] { return inFront(*this) ? view.searchText() : behind.query; }}) {
}

void ReadingTab::setHeader(const Header& header) {
    // An equal header emits nothing, so updateHistory can run after every navigation without
    // raising headerChanged when nothing changed.
    if (header == mHeader)
        return;
    mHeader = header;
    Q_EMIT headerChanged();
}

void ReadingTab::updateHistory() {
    Header header = mHeader;
    header.canGoBack = mNavigator.canGoBack();
    header.canGoForward = mNavigator.canGoForward();
    setHeader(header);
}
