#pragma once

// Which tab of a window's row of tabs is where: the one in front after a close, the place of
// a tab opened behind, and the next one round. Positions count from 0.
namespace TabOrder {

// The tab in front once the tab at `closed` of `count` tabs has gone (positions after the
// close): the tab in front stays in front; when it is the one closed, the tab to its right
// takes its place, or the one to its left when it was the last.
int afterClose(int count, int current, int closed);

// Where a tab opened behind the tab at `current` goes: after it and after the `openedBehind`
// tabs opened behind it since it came to the front, so links opened in turn stay in turn.
int behind(int current, int openedBehind);

// `steps` tabs on from `current`, round from the last to the first and back.
int cycled(int count, int current, int steps);

} // namespace TabOrder
