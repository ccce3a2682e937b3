#pragma once

#include "DocumentationObject.h"

#include <QString>
#include <QStringList>

#include <vector>

// Searching a loaded release. Roots are matched on their names, their children (one level
// down, never deeper) on name and page; each node is scored by the first term of the query it
// contains: 1000 per occurrence in the name, plus 1 per occurrence in the page for children.
// A page is searched in its words (SearchText), as a reader sees them, not in its markup: those
// its node holds, else read from the release. Throws ReleaseUnreadableError when the release
// can no longer give them.
namespace ReleaseSearch {

struct Result {
    DocumentationObjectPtr node;
    qint64 score = 0;
};

// The terms of a query: split at every comma and taken literally, spaces and empty pieces
// included (an empty piece is kept so the highlighter sees the same list, but matches nothing).
QStringList terms(const QString& query);

// Occurrences of `term` in `text`, ignoring letter case, counted left to right without overlap.
qint64 countOccurrences(QStringView text, const QString& term);
qint64 countOccurrences(const QByteArray& utf8Text, const QString& term);

// Every matching node, highest score first; equal scores keep tree order.
std::vector<Result> run(const std::vector<DocumentationObjectPtr>& roots, const QString& query);

} // namespace ReleaseSearch
