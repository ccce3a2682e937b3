#pragma once

class ListBox;

// What screen readers and other assistive tools learn of a ListBox: a list, or a tree once its
// rows can expand, whose children are its rows. Each row is a list item or tree item named by
// its text (ListBox::rowAccessibleText, so rows the owner draws itself are named too), with
// its selected, focused, expandable and expanded states and actions to select and to expand or
// collapse it. The toolkit's own description of a table would offer each cell, of role "cell",
// and name it by a text that the owner-drawn rows leave empty.
namespace ListBoxAccessible {

// Makes the toolkit describe every ListBox this way; the first ListBox calls it.
void install();

} // namespace ListBoxAccessible
