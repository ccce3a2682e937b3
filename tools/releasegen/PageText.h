#pragma once

#include <QByteArray>
#include <QStringList>

// The HTML of one generated page: a heading, an anchored section for every table-of-contents
// key, and paragraphs of documentation-like prose up to about `targetBytes`. The same title,
// sections and seed always give the same page.
QByteArray composePage(const QString& title, const QStringList& sections, int targetBytes,
                       quint64 seed);

// A section's anchor in its page: the key in lower case with every space replaced by "-".
QString sectionAnchor(const QString& key);
