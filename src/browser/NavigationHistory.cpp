/*
 * Holds the places in a deque with an index to the current one. Every move first writes the
 * departure offset into the entry being left, so returning there restores its scroll.
 */
#include "NavigationHistory.h"

#include <algorithm>

NavigationHistory::NavigationHistory(int limit) : mLimit(std::max(1, limit)) {}

void NavigationHistory::reset(const Entry& current) {
    mEntries.clear();
    mEntries.push_back(current);
    mIndex = 0;
}

void NavigationHistory::visit(const Entry& destination, double departureOffset) {
    if (mIndex >= 0) {
        mEntries[size_t(mIndex)].scrollOffset = departureOffset;
        // From A B C at B, visiting D drops C and gives A B D at D; with a limit of 3, A B C at C
        // followed by D gives B C D.
        mEntries.erase(mEntries.begin() + mIndex + 1, mEntries.end());
    }
    mEntries.push_back(destination);
    while (int(mEntries.size()) > mLimit)
        mEntries.pop_front();
    mIndex = int(mEntries.size()) - 1;
}

std::optional<NavigationHistory::Entry> NavigationHistory::goBack(double departureOffset) {
    if (!canGoBack())
        return std::nullopt;
    return moveTo(mIndex - 1, departureOffset);
}

std::optional<NavigationHistory::Entry> NavigationHistory::goForward(double departureOffset) {
    if (!canGoForward())
        return std::nullopt;
    return moveTo(mIndex + 1, departureOffset);
}

std::optional<NavigationHistory::Entry> NavigationHistory::moveTo(int index,
                                                                  double departureOffset) {
    mEntries[size_t(mIndex)].scrollOffset = departureOffset;
    mIndex = index;
    return mEntries[size_t(mIndex)];
}
