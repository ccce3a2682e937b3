#pragma once

#include <QString>

#include <optional>

// Maps a request's path to a file of the served site. Only regular files inside the site
// are ever answered: "..", "." and empty segments (also when percent-encoded), backslashes,
// NUL bytes and links that lead out of the site give nothing. A folder answers with its
// "index.html".
std::optional<QString> siteFile(const QString& siteRoot, const QString& encodedPath);

// The Content-Type of a served file, by its name.
QByteArray contentTypeFor(const QString& fileName);
