/*
 * Maps request paths to files of a served site and gives each file a Content-Type. siteFile
 * resolves the site root, decodes the path one segment at a time, rejects names that could step
 * aside, and finally checks that the resolved real path still lies inside the root. contentTypeFor
 * asks Qt's MIME database by file name.
 */
#include "SitePath.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

std::optional<QString> siteFile(const QString& siteRoot, const QString& encodedPath) {
    // The canonical path is empty when the root does not exist, and then every request gives
    // nothing.
    const QString root = QFileInfo(siteRoot).canonicalFilePath();
    if (root.isEmpty() || !encodedPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Segments are split before decoding, so "%2F" cannot join them; each decoded segment
    // must then be an ordinary name.
    QStringList names;
    const QStringList segments = encodedPath.mid(1).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString name = QUrl::fromPercentEncoding(segments[i].toUtf8());
        // Only the last segment may be empty: "/docs/" maps to "docs", and "/" to the root itself
        // and then its "index.html".
        if (name.isEmpty() && i == segments.size() - 1)
            break; // a trailing slash
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name.contains(QChar(0)))
            return std::nullopt;
        names << name;
    }
    QFileInfo target(root + QLatin1Char('/') + names.join(QLatin1Char('/')));
    if (target.isDir())
        target.setFile(target.filePath() + QStringLiteral("/index.html"));
    // The real path, links resolved, must still lie inside the site.
    const QString real = target.canonicalFilePath();
    // Comparing with the root plus "/" keeps a sibling such as "/srv/site2" from passing as inside
    // "/srv/site"; isFile rejects an "index.html" that is itself a folder.
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return std::nullopt;
    return real;
}

QByteArray contentTypeFor(const QString& fileName) {
    static const QMimeDatabase types;
    // Only the name's extension is used; the file is not opened.
    const QString name = types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    const bool text = name.startsWith(QLatin1String("text/")) ||
                      name == QLatin1String("application/json") ||
                      name == QLatin1String("application/xml");
    // "index.html" gives "text/html; charset=utf-8", while "logo.png" gives "image/png" alone.
    return name.toUtf8() + (text ? "; charset=utf-8" : "");
}
