#pragma once

#include <libxml/tree.h>

// The block in which a page names itself, apart from its body text: a header inside the
// page's main section (gi-docgen: "Class" over "Gtk ▸ Button"), Doxygen's title with its labels
// ("abstract", the group the type belongs to). Its heading is the page's title.
namespace TitleBlock {

// A header inside a section, an article or the main element is that part's own header, which
// names it; only a header outside them is the site's.
bool isSectionHeader(const xmlNode* node);

// gi-docgen draws the separators between the parts of a name ("Gtk", "Button") with its style
// sheet, from empty elements; they become the dots a reader types ("Gtk.Button").
void readNameSeparators(xmlNode* article);

// Doxygen puts labels ("abstract", "inline") and the groups a type belongs to inside its
// title; they leave the heading for a line of their own after it, each label a word of its own.
void moveDoxygenLabels(xmlNode* heading);

} // namespace TitleBlock
