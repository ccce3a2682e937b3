/*
 * Tells which documentation tool made an HTML page by reading only its head, then names the pages
 * each tool makes as its own machinery so an import can pass them by. recognise looks first for
 * Sphinx's options script and then at generator meta tags. notDocumentationReason matches the
 * page's file name, or for Doxygen its folder, against that tool's patterns. name gives a label,
 * with "HTML" for plain pages.
 */
#include "SiteGenerator.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Where a page's head ends, or a bound for a page without one.
QByteArrayView headOf(QByteArrayView page) {
    // Only the first 64 KiB are searched; a page whose "<body" starts later is read up to that
    // bound, and the search for "<body" is case-sensitive.
    constexpr qsizetype bound = 64 * 1024;
    const QByteArrayView start = page.first(std::min(page.size(), bound));
    // fromRawData wraps the view's bytes so QByteArray::indexOf can search them.
    const qsizetype body = QByteArray::fromRawData(start.data(), start.size()).indexOf("<body");
    return body >= 0 ? start.first(body) : start;
}

// The pattern must match the whole text, ignoring case: "search.html" matches "search\.html?" but
// "mysearch.html" does not. It is compiled anew on each call.
bool matches(const char* pattern, const QString& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)),
                              QRegularExpression::CaseInsensitiveOption)
        .match(text)
        .hasMatch();
}

} // namespace

namespace SiteGenerators {

SiteGenerator recognise(QByteArrayView page) {
    // Latin-1 maps every byte to one character, so pages that are not valid UTF-8 are still
    // searched.
    const QString head = QString::fromLatin1(headOf(page));
    // Sphinx names its script of page options; Doxygen and MkDocs sign their pages.
    if (head.contains(QLatin1String("documentation_options")))
        return SiteGenerator::Sphinx;
    // Pages are read on several threads: each keeps its own compiled patterns.
    thread_local const QRegularExpression meta(QStringLiteral("<meta\\s[^>]*\\bgenerator\\b[^>]*>"),
                                               QRegularExpression::CaseInsensitiveOption);
    thread_local const QRegularExpression content(
        QStringLiteral("\\bcontent\\s*=\\s*[\"']?\\s*(sphinx|doxygen|mkdocs)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = meta.globalMatch(head); it.hasNext();) {
        const QString tag = it.next().captured();
        // A generator tag whose content names none of the three tools gives an empty name and the
        // loop tries the next tag; the first tag naming a known tool decides. For content="Sphinx
        // 7.2.6" the capture is "Sphinx", lowered to "sphinx".
        const QString name = content.match(tag).captured(1).toLower();
        if (name == QLatin1String("sphinx"))
            return SiteGenerator::Sphinx;
        if (name == QLatin1String("doxygen"))
            return SiteGenerator::Doxygen;
        if (name == QLatin1String("mkdocs"))
            return SiteGenerator::MkDocs;
    }
    return SiteGenerator::Plain;
}

QString notDocumentationReason(SiteGenerator generator, const QString& relativePath) {
    QString path = relativePath;
    // A ".gz" ending is dropped first, so "genindex.html.gz" is judged as "genindex.html".
    if (path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive))
        path.chop(3);
    const QString fileName = path.section(QLatin1Char('/'), -1);
    // The folder directly holding the file: "search" for "html/search/all_0.html".
    const QString folder = path.section(QLatin1Char('/'), -2, -2);
    switch (generator) {
    case SiteGenerator::Sphinx:
        // Matches "genindex.html" and its per-letter pages such as "genindex-A.html".
        if (matches("genindex(-[^/]*)?\\.html?", fileName))
            return QStringLiteral("the index of all names");
        // Matches "modindex.html" and prefixed ones such as "py-modindex.html".
        if (matches("[a-z]*-?modindex\\.html?", fileName))
            return QStringLiteral("a module index");
        if (matches("search\\.html?", fileName))
            return QStringLiteral("the search page");
        break;
    case SiteGenerator::Doxygen:
        // Matches the member indexes such as "functions.html", "functions_func.html" and
        // "globals_vars.html", and the class list "classes.html".
        if (matches("(functions|globals|namespacemembers)(_[a-z0-9_]*)?\\.html?", fileName) ||
            matches("classes\\.html?", fileName))
            return QStringLiteral("an index of all names");
        if (matches("[^/]*-members\\.html?", fileName))
            return QStringLiteral("a list of a type's members");
        if (folder.compare(QLatin1String("search"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("a search page");
        break;
    case SiteGenerator::MkDocs:
        if (matches("search\\.html?", fileName))
            return QStringLiteral("the search page");
        if (matches("404\\.html?", fileName))
            return QStringLiteral("the page for missing addresses");
        break;
    case SiteGenerator::Plain:
        break;
    }
    return {};
}

QString name(SiteGenerator generator) {
    switch (generator) {
    case SiteGenerator::Sphinx:
        return QStringLiteral("Sphinx");
    case SiteGenerator::Doxygen:
        return QStringLiteral("Doxygen");
    case SiteGenerator::MkDocs:
        return QStringLiteral("MkDocs");
    case SiteGenerator::Plain:
        break;
    }
    // Plain reaches here through the switch, as would any value the switch does not list.
    return QStringLiteral("HTML");
}

} // namespace SiteGenerators
