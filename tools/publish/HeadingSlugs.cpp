#include "HeadingSlugs.h"

namespace {

// Symbols that Unicode also counts as letters (circled and squared Latin letters) stay, as
// letters do.
bool isAlphabeticSymbol(char32_t c) {
    return (c >= 0x24B6 && c <= 0x24E9) || (c >= 0x1F130 && c <= 0x1F149) ||
           (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189);
}

// Letters, marks, digits, letter numbers (Roman numerals) and connectors (`_`) stay; other
// numbers (superscripts, fractions), punctuation, symbols, controls, format characters and
// separators other than the plain space go.
bool staysInSlug(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return c == U'-' || isAlphabeticSymbol(c);
    }
}

} // namespace

QString HeadingSlugs::slug(const QString& text) {
    const QString lower = text.toLower();
    QString slug;
    slug.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const bool pair =
            lower[i].isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(lower[i], lower[i + 1]) : lower[i].unicode();
        if (c == U' ')
            slug += QLatin1Char('-');
        else if (staysInSlug(c))
            slug += QStringView(lower).sliced(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
    }
    return slug;
}

QString HeadingSlugs::next(const QString& text) {
    const QString first = slug(text);
    QString id = first;
    // A numbered slug may itself be taken by a heading whose text ends in that number
    // ("Echo 1" after two "Echo"), so the count goes on until the slug is free.
    while (mOccurrences.contains(id))
        id = first + QLatin1Char('-') + QString::number(++mOccurrences[first]);
    mOccurrences.insert(id, 0);
    return id;
}
