#pragma once

#include <QString>
#include <QStringList>

#include <libxml/tree.h>

// Every page that goes into a release passes here, whatever it came from (an HTML page, the
// HTML written into a Markdown page): a release page is shown to people who never chose to
// run anything, so it keeps what documentation needs to be read and nothing that acts. The
// cleaning lists what is allowed (elements, attributes, address schemes); anything it does not
// know is taken out. An element it does not know gives up its tag and keeps its text; one that
// only acts or shows another document (a script, a style sheet, a frame, a form's fields) goes
// with all it holds.
namespace PageCleaner {

enum class AddressUse {
    // Where a click leads: a page of the release, a place on the page, the web, mail.
    Link,
    // What a picture shows: the release's own data, or a picture on the web.
    Picture,
};

// Whether `address` may stand in a page for that use. It is judged as a browser reads it:
// entities already decoded, white space and control characters anywhere ignored
// ("&#13;javascript:" and "java\tscript:" are scripts). `ownScheme` is the scheme of the
// addresses the importer itself puts in pages for settling later; empty for none.
bool allowsAddress(const QString& address, AddressUse use, const QString& ownScheme = {});

// Cleans the element's descendants in place; returns what it took out, one entry per kind
// with its count ("script (2)", "onclick= (1)"), in the order first met.
QStringList clean(xmlNode* top, const QString& ownScheme = {});

} // namespace PageCleaner
