#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <libxml/tree.h>

#include <functional>

// Links a site's own style sheet hides: drop-down menus that open only under the pointer, the
// contents box a wiki folds away, "run this code" links. The site never shows them as part of
// the article, so neither does the release; a page of the C++ reference otherwise opens on
// every menu of the reference drawn out as long lists.
//
// Only what the style sheet hides without a condition counts: a rule inside @media hides
// nothing, and a class or id that any plain rule (`.menu`, `div.menu`) shows again is not
// hidden. A rule that shows it under a condition (`.head:hover > .menu`) leaves it hidden, as
// the site shows it to a reader who is not pointing there. And only an element whose words are
// links for a quarter or more is taken out (a short menu names the page itself too, as no
// link): text a site hides for its script to reveal stays on the page.
namespace HiddenLinks {

struct Rules {
    QSet<QString> classes;
    QSet<QString> ids;

    bool isEmpty() const { return classes.isEmpty() && ids.isEmpty(); }
    void add(const Rules& other);
};

// What the style sheet `css` hides.
Rules hiddenBy(const QByteArray& css);

// Takes out of `body` the elements `rules` hide that are links enough, outermost first, except
// one that holds most of the page's words; `taken` hears of each before it goes (for the
// report). Returns how many went.
int takeOut(xmlNode* body, const Rules& rules,
            const std::function<void(xmlNode*)>& taken = nullptr);

} // namespace HiddenLinks
