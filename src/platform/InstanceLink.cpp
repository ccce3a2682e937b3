/*
 * Checks, builds and parses lorebook:open addresses for InstanceLink. fromAddress checks length
 * and strict URL syntax and requires the scheme, an empty authority, the open path and a query. It
 * accepts exactly one release item and one node item, rejects any other key, then passes the
 * result to problem. problem applies the release-name rules shared with search, a positive node
 * and a short anchor without spaces or control characters. address writes the same form, fully
 * encoded.
 */
#include "InstanceLink.h"

#include "InstanceSearch.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QString scheme = QStringLiteral("lorebook");
const QString openPath = QStringLiteral("open");

} // namespace

QString InstanceLinkRules::problem(const InstanceLink& link) {
    if (link.release.isEmpty())
        return QStringLiteral("the link names no release");
    if (const QString why = InstanceSearchRules::releaseProblem(link.release); !why.isEmpty())
        return why;
    if (link.node <= 0)
        return QStringLiteral("the link names no page");
    if (link.anchor.size() > maximumAnchorLength)
        return QStringLiteral("the section is longer than %1 characters").arg(maximumAnchorLength);
    if (InstanceSearchRules::hasControlCharacter(link.anchor) ||
        std::any_of(link.anchor.cbegin(), link.anchor.cend(),
                    [](QChar character) { return character.isSpace(); }))
        return QStringLiteral("the section holds a space or a control character");
    return {};
}

bool InstanceLinkRules::isOpenAddress(const QString& address) {
    // A case-insensitive prefix test that only routes an address; fromAddress still compares
    // scheme and path exactly.
    return address.startsWith(scheme + QLatin1Char(':') + openPath, Qt::CaseInsensitive);
}

QString InstanceLinkRules::address(const InstanceLink& link) {
    QUrl url;
    url.setScheme(scheme);
    url.setPath(openPath);
    QUrlQuery query;
    // Encoded in full, so a name with '&', '=' or '#' comes back as it was.
    query.addQueryItem(QStringLiteral("release"),
                       QString::fromLatin1(QUrl::toPercentEncoding(link.release)));
    query.addQueryItem(QStringLiteral("node"), QString::number(link.node));
    url.setQuery(query);
    if (!link.anchor.isEmpty())
        url.setFragment(link.anchor);
    return url.toString(QUrl::FullyEncoded);
}

std::variant<InstanceLink, QString> InstanceLinkRules::fromAddress(const QString& address) {
    const QString usage = QStringLiteral(" (the address is lorebook:open?release=NAME&node=ID)");
    // Checked before parsing, so an oversized address never reaches QUrl.
    if (address.size() > InstanceSearchRules::maximumAddressLength)
        return QStringLiteral("the address is longer than %1 characters")
            .arg(InstanceSearchRules::maximumAddressLength);
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("the address is not valid: ") + url.errorString();
    if (url.scheme() != scheme || !url.authority().isEmpty() || url.path() != openPath ||
        !url.hasQuery())
        return QStringLiteral("the address asks for nothing Lorebook knows") + usage;

    InstanceLink link;
    int releasesSeen = 0;
    int nodesSeen = 0;
    // Repeated keys are counted rather than silently overwritten: release=a&release=b gives
    // releasesSeen 2 and is refused below.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("release")) {
            link.release = value;
            ++releasesSeen;
        } else if (key == QLatin1String("node")) {
            bool isNumber = false;
            link.node = value.toLongLong(&isNumber);
            // A leading '+' is refused separately; a zero or negative node passes here and is
            // caught by problem.
            if (!isNumber || value.startsWith(QLatin1Char('+')))
                return QStringLiteral("the address's node is not a number") + usage;
            ++nodesSeen;
        } else {
            return QStringLiteral("the address has a part \"%1\" Lorebook does not know")
                       .arg(key.left(40)) +
                   usage;
        }
    }
    if (releasesSeen != 1 || nodesSeen != 1)
        return QStringLiteral("the address needs one release and one node") + usage;
    // Decoded in full so the anchor matches what address() set with setFragment.
    link.anchor = url.fragment(QUrl::FullyDecoded);
    if (const QString why = problem(link); !why.isEmpty())
        return why;
    return link;
}
