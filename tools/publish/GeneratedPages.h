#pragma once

#include <QString>

#include <libxml/tree.h>

// Pages a documentation tool makes from the others rather than documentation of their own:
// indexes of every name (Sphinx's genindex, DocBook's book index, a wiki's symbol_index). They
// repeat what the search finds, so they are left out, whatever tool wrote them.
namespace GeneratedPages {

// Why the page is generated, or an empty text when it is documentation. `relativePath` is the
// page's path inside the documentation folder; `body` the parsed page's body (may be null).
QString reason(const QString& relativePath, xmlNode* body);

} // namespace GeneratedPages
