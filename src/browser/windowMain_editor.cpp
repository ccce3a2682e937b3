// Searches that come from outside the window: the editor's `lorebook --search TERMS`, which
// opens the page of a name it is exactly, and shows the results otherwise.
#include "windowMain.h"

#include "DeferredCalls.h"
#include "DocumentationDatabase.h"
#include "HomeSearch.h"
#include "SymbolSearch.h"
#include "TesselAnimatorContainer.h"
#include "TesselAnimatorControl.h"

namespace {

constexpr char PendingSearch[] = "searchFor";
// How often a window that is still loading or moving looks again whether it can search.
constexpr int SettleMilliseconds = 50;

} // namespace

void windowMain::searchFor(const QString& terms, bool thisReleaseOnly) {
    DeferredCalls::cancel(this, PendingSearch);
    // A release that cannot be read has nothing to search.
    if (!ddb || mLoadFailed)
        return;
    if (thisReleaseOnly)
        pinScopeToThisRelease();
    // The tree must be there to search it, and a switch under way (the page the reader left
    // the release at, opening) would cover the results when it lands: the search waits.
    const auto playing = [](const auto& animator) {
        return animator && animator->State() == TesselAnimator::States::Playing;
    };
    if (!mTreeFilled || playing(searchAnimator) || playing(panelAnimator)) {
        DeferredCalls::schedule(this, PendingSearch, SettleMilliseconds,
                                [this, terms] { searchFor(terms); });
        return;
    }
    // The editor asks for a name it has under the caret: one place of that name opens there.
    if (const std::optional<SymbolHit> only = onlySymbolNamed(terms)) {
        HomeSearch1->setSearchText(terms);
        openName(*only, only->name);
        return;
    }
    HomeSearch1->setSearchText(terms);
    if (HomeSearch1->parentWidget() != this) {
        // The field docks at once: the reader comes from the editor for the results, not to
        // watch the field move. The search itself then runs as from the docked field.
        HomeSearch1->isChanged = false;
        dockSearchField(false);
    }
    HomeSearch1->isChanged = true;
    HomeSearch1_EnterPressed();
}
