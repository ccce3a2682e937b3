/*
 * Stateless tab-position arithmetic; callers pass counts and positions each time.
 */
#include "TabOrder.h"

#include <algorithm>

namespace TabOrder {

int afterClose(int count, int current, int closed) {
    const int left = count - 1;
    if (left <= 0)
        return -1;
    if (closed < current)
        return current - 1;
    if (closed > current)
        return current;
    return std::min(closed, left - 1);
}

int behind(int current, int openedBehind) {
    return current + 1 + std::max(0, openedBehind);
}

int cycled(int count, int current, int steps) {
    if (count <= 0)
        return -1;
    // The second modulo lifts negative remainders: count 3, current 0, steps -1 gives (-1 + 3) % 3
    // = 2.
    return ((current + steps) % count + count) % count;
}

} // namespace TabOrder
