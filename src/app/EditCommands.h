#pragma once

class QWidget;

// The Edit menu's commands act on whatever has the keyboard focus: a text field edits its own
// text, a web view acts on its page's selection. Anything else has no handler, and the menu
// item is off while it has the focus.
namespace EditCommands {

enum class Command { Undo, Cut, Copy, Paste, Clear, SelectAll };

// Whether `focus` (the application's focus widget, may be null) answers the command.
bool canPerform(Command command, const QWidget* focus);
// Carries the command out on `focus`; false when nothing there answers it.
bool perform(Command command, QWidget* focus);

} // namespace EditCommands
