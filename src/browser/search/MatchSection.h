#pragma once

#include "DocumentationObject.h"

#include <QByteArray>
#include <QString>

// Where a search result opens its page: at the part of the page the search found it by.
namespace MatchSection {

// The id of the last element with an id that starts before the first occurrence of `term`
// (letter case ignored) in the words of the page, as the search reads them (HtmlText). Empty
// when the term is not in the page, or occurs before any element with an id.
QString anchorOf(const QByteArray& html, const QString& term);

// The place a result of `query` opens at: the top of the page (empty) when the term it was
// found by is in its name, else anchorOf its page for that term. Reads the page: throws
// ReleaseUnreadableError when the release can no longer give it.
QString sectionFor(const DocumentationObject& node, const QString& query);

} // namespace MatchSection
