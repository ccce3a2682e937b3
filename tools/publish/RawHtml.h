#pragma once

#include <QByteArrayView>
#include <QStringList>

// HTML written into Markdown, seen as far as the import cares: whether it only marks up text
// (a key, a superscript, a table, a place named by an id) or may hold something the page must
// be read as HTML for (a link, a picture, a frame, a heading, a script, a form, a style).
namespace RawHtml {

struct Scan {
    // Every tag is one of the elements that mark up text, with attributes that only name or
    // arrange it; comments are allowed. Anything else, or markup that does not parse
    // plainly, clears it.
    bool textMarkupOnly = true;
    // The values of its id and name attributes: places links may lead to.
    QStringList ids;
};

// Adds what `html` holds to `into`.
void scan(QByteArrayView html, Scan& into);

} // namespace RawHtml
