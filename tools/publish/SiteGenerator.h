#pragma once

#include <QByteArrayView>
#include <QString>

// The documentation tools whose pages the importer knows, told apart by what their pages
// carry; everything else is read as plain HTML.
enum class SiteGenerator { Plain, Sphinx, Doxygen, MkDocs };

namespace SiteGenerators {

// Read from the page's head, before the page is parsed: a generator's machinery pages are
// then left unread.
SiteGenerator recognise(QByteArrayView page);

// Why a page is the generator's own machinery rather than documentation (indexes of every
// name, search pages, module indexes), or an empty text when it is documentation.
// `relativePath` is the page's path inside the documentation folder.
QString notDocumentationReason(SiteGenerator generator, const QString& relativePath);

QString name(SiteGenerator generator);

} // namespace SiteGenerators
