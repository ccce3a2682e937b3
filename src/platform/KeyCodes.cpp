/*
 * Maps Qt key events onto the list's small set of character codes: named keys to their constants,
 * any other key to its first text unit.
 */
#include "KeyCodes.h"

#include <QKeyEvent>

int KeyCodes::characterCode(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Left:
        return Left;
    case Qt::Key_Right:
        return Right;
    case Qt::Key_Up:
        return Up;
    case Qt::Key_Down:
        return Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Return;
    case Qt::Key_Backspace:
        return Backspace;
    case Qt::Key_Tab:
        return Tab;
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_Space:
        return Space;
    default:
        // Only the first UTF-16 unit is taken.
        return key.text().isEmpty() ? 0 : int(key.text().front().unicode());
    }
}
