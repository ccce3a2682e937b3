/*
 * Recognises, parses and builds release links. parse checks the scheme, rejects any host or query,
 * and requires "node/" followed by a whole number. linkTo writes the same "node/ID" path, with an
 * optional fragment, that parse accepts.
 */
#include "ReleaseLink.h"

namespace ReleaseLink {

bool isReleaseLink(const QUrl& url) {
    return url.scheme().compare(QLatin1String(Scheme), Qt::CaseInsensitive) == 0;
}

std::optional<Target> parse(const QUrl& url) {
    if (!isReleaseLink(url) || !url.host().isEmpty() || !url.query().isEmpty())
        return std::nullopt;
    static const QLatin1String prefix("node/");
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QStringView digits = QStringView(path).mid(prefix.size());
    // Only plain decimal digits (an optional minus sign first): "+5", " 5" or "5x" name no node.
    if (digits.isEmpty() || digits.front() == QLatin1Char('+') || digits.front().isSpace() ||
        digits.back().isSpace())
        return std::nullopt;
    bool isNumber = false;
    // Fails on overflow and on any character other than digits after an optional minus, so
    // "node/5/x" gives nothing. For example, "node/12#intro" gives id 12 and anchor "intro".
    const qint64 id = digits.toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return Target{id, url.fragment(QUrl::FullyDecoded)};
}

QUrl linkTo(qint64 id, const QString& anchor) {
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setPath(QStringLiteral("node/%1").arg(id));
    // An empty anchor leaves no "#" at all, so parse reads the link as pointing to the top of the
    // page.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

} // namespace ReleaseLink
