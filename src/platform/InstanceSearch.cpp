/*
 * Checks that a search coming from outside is plain enough to show, and turns a lorebook:search
 * address into such a search. fromAddress caps the length, parses strictly and insists on the
 * exact shape. It then gathers q and release from the query, counts them, and applies the same
 * problem check used for the command-line form and by the receiving instance.
 */
#include "InstanceSearch.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QString scheme = QStringLiteral("lorebook");

// Control characters, and the invisible marks that change how text around them is shown
// (direction overrides and isolates, zero-width spaces and joiners): a name or term holding one
// could show as something it is not.
bool hasControlCharacter(const QString& text) {
    // Other_Format covers the direction marks and zero-width characters; the line and paragraph
    // separators belong to categories of their own, so they are named separately.
    return std::any_of(text.cbegin(), text.cend(), [](QChar character) {
        return character.category() == QChar::Other_Control ||
               character.category() == QChar::Other_Format || character == QChar::LineSeparator ||
               character == QChar::ParagraphSeparator;
    });
}

// Called only for a non-empty name.
QString releaseProblem(const QString& release) {
    if (release.size() > InstanceSearchRules::maximumReleaseLength)
        return QStringLiteral("the release name is longer than %1 characters")
            .arg(InstanceSearchRules::maximumReleaseLength);
    if (release.contains(QLatin1Char('/')) || release.contains(QLatin1Char('\\')))
        return QStringLiteral("the release name is a path; give the name of a local release");
    if (release.startsWith(QLatin1Char('.')))
        return QStringLiteral("the release name may not start with a dot");
    if (hasControlCharacter(release))
        return QStringLiteral("the release name holds a control character or an invisible mark");
    return {};
}

} // namespace

QString InstanceSearchRules::problem(const InstanceSearch& search) {
    // Terms made only of spaces count as empty.
    if (search.terms.trimmed().isEmpty())
        return QStringLiteral("the search terms are empty");
    // Length is counted in UTF-16 units, so a character outside the basic plane uses two of the
    // 512.
    if (search.terms.size() > maximumTermsLength)
        return QStringLiteral("the search terms are longer than %1 characters")
            .arg(maximumTermsLength);
    if (hasControlCharacter(search.terms))
        return QStringLiteral("the search terms hold a control character or an invisible mark");
    return search.release.isEmpty() ? QString() : releaseProblem(search.release);
}

bool InstanceSearchRules::isAddress(const QString& argument) {
    return argument.startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive);
}

std::variant<InstanceSearch, QString> InstanceSearchRules::fromAddress(const QString& address) {
    const QString usage =
        QStringLiteral(" (the address is lorebook:search?q=TERMS[&release=NAME])");
    if (address.size() > maximumAddressLength)
        return QStringLiteral("the address is longer than %1 characters").arg(maximumAddressLength);
    // StrictMode refuses malformed percent escapes and disallowed characters instead of repairing
    // them.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("the address is not valid: ") + url.errorString();
    if (url.scheme() != scheme || url.hasFragment() || !url.authority().isEmpty() ||
        url.path() != QStringLiteral("search") || !url.hasQuery())
        return QStringLiteral("the address asks for nothing Lorebook knows") + usage;

    const QUrlQuery query(url);
    InstanceSearch search;
    int termsSeen = 0;
    int releasesSeen = 0;
    // Values are fully decoded, so q=red%20dragon gives the terms "red dragon".
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("q")) {
            search.terms = value;
            ++termsSeen;
        } else if (key == QLatin1String("release")) {
            search.release = value;
            ++releasesSeen;
        } else {
            // The echoed key is cut to 40 characters to keep the message short.
            return QStringLiteral("the address has a part \"%1\" Lorebook does not know")
                       .arg(key.left(40)) +
                   usage;
        }
    }
    // q=a&q=b is refused rather than keeping the last value.
    if (termsSeen != 1 || releasesSeen > 1)
        return QStringLiteral("the address needs one q and at most one release") + usage;
    // Needed because problem treats an empty release as none given, so release= would otherwise
    // pass as "no release named".
    if (releasesSeen == 1 && search.release.isEmpty())
        return QStringLiteral("the address names an empty release");
    if (const QString why = problem(search); !why.isEmpty())
        return why;
    return search;
}
