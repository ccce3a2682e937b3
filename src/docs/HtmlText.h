#pragma once

#include <QByteArray>

#include <string_view>

// The words of a page as a reader sees them, which is what a search of pages must look at:
// the markup of an HTML fragment says nothing a reader reads (a search for "href" must not
// find every link), and it splits words a reader sees whole ("as<span>yn</span>cio").
namespace HtmlText {

// The text of an HTML fragment, UTF-8 in and out: tags and comments removed, character
// references decoded, the contents of scripts, styles and titles left out, and every run of
// white space (a no-break space too) one space, with none at either end. Elements that start
// a block or break the line (paragraphs, headings, items, cells, line breaks) part the words
// around them; the others (links, spans, code, emphasis) join them, as a browser shows them.
// Bytes that are not valid UTF-8 pass through as they stand.
QByteArray fromHtml(std::string_view html);

} // namespace HtmlText
