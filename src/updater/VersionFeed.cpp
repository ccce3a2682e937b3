#include "VersionFeed.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A feed is a few dozen elements. The parser keeps a node of some 64 bytes for every tag (and
// the text between two), so a text of nothing but tiny tags would take some twenty times its
// own size; this many tags, far more than any feed has, keeps the parsed tree to a few times
// the size of the largest answer the program takes in.
constexpr qsizetype mostTags = 16 * 1024;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Feed element names are fixed words; like the application name they are matched without
// regard to letter case.
bool isNamed(const pugi::xml_node& element, QLatin1StringView name) {
    return utf8(element.name()).compare(name, Qt::CaseInsensitive) == 0;
}

// The value an element holds: the text of its first child. An element that is empty, or whose
// first child is not text, reads as empty.
QString valueOf(const pugi::xml_node& element) {
    const pugi::xml_node first = element.first_child();
    if (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata)
        return {};
    return utf8(first.value());
}

void readEntry(const pugi::xml_node& entry, const FeedPlatform& platform, FeedEntry& values) {
    for (const pugi::xml_node& element : entry.children()) {
        if (element.type() != pugi::node_element)
            continue;
        if (isNamed(element, QLatin1StringView("CurrentMajorVersion")))
            values.majorVersion = leadingInteger(valueOf(element));
        else if (isNamed(element, QLatin1StringView("CurrentMinorVersion")))
            values.minorVersion = leadingInteger(valueOf(element));
        else if (isNamed(element, QLatin1StringView("CurrentBugVersion")))
            values.bugVersion = leadingInteger(valueOf(element));
        else if (isNamed(element, QLatin1StringView("CurrentBuildVersion")))
            values.buildVersion = leadingInteger(valueOf(element));
        else if (isNamed(element, QLatin1StringView("Changes")))
            values.changes = valueOf(element);
        // An address or checksum laid out over several lines still names one thing.
        else if (isNamed(element, platform.downloadElement))
            values.downloadAddress = valueOf(element).trimmed();
        else if (isNamed(element, platform.checksumElement))
            values.downloadSha256 = valueOf(element).trimmed();
    }
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

FeedPlatform FeedPlatform::current() {
#ifdef Q_OS_MACOS
    return {QLatin1StringView("OSXDownload"), QLatin1StringView("OSXSHA256")};
#else
    return {QLatin1StringView("LinuxDownload"), QLatin1StringView("LinuxSHA256")};
#endif
}

std::optional<QList<FeedEntry>> matchingFeedEntries(QByteArrayView feed, const QString& appName,
                                                    const FeedPlatform& platform) {
    if (std::count(feed.begin(), feed.end(), '<') > mostTags)
        return std::nullopt;
    pugi::xml_document document;
    if (!document.load_buffer(feed.data(), size_t(feed.size())))
        return std::nullopt;

    QList<FeedEntry> matches;
    FeedEntry values;
    // The root element's own name is whatever the server chose; only its children count.
    for (const pugi::xml_node& entry : document.document_element().children()) {
        if (entry.type() != pugi::node_element)
            continue;
        const QString name = utf8(entry.attribute("AppName").value());
        if (name.compare(appName, Qt::CaseInsensitive) != 0)
            continue;
        readEntry(entry, platform, values);
        matches.append(values);
    }
    return matches;
}

qint64 leadingInteger(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    const qsizetype start = at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    const qsizetype integerStart = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    const QStringView integerDigits = text.sliced(integerStart, at - integerStart);
    qsizetype fractionDigits = 0;
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++fractionDigits;
        }
    }
    if (integerDigits.isEmpty() && fractionDigits == 0)
        return 0;

    // An exponent counts only when digits follow it: "16e" is 16.
    qsizetype end = at;
    if (at < text.size() && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() &&
            (text[exponent] == QLatin1Char('+') || text[exponent] == QLatin1Char('-')))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent]))
                ++exponent;
            end = exponent;
        }
    }

    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    if (end != at) {
        const double value = text.sliced(start, end - start).toString().toDouble();
        if (std::isnan(value))
            return 0;
        if (value >= 9223372036854775808.0)
            return largest;
        if (value <= -9223372036854775808.0)
            return smallest;
        return qint64(std::trunc(value));
    }

    // Without an exponent the whole part is read digit by digit, exact up to the 64-bit limit.
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(largest) + 1 : quint64(largest);
    for (QChar digit : integerDigits) {
        const quint64 value = quint64(digit.unicode() - u'0');
        if (magnitude > (limit - value) / 10)
            return negative ? smallest : largest;
        magnitude = magnitude * 10 + value;
    }
    if (negative)
        return magnitude == quint64(largest) + 1 ? smallest : -qint64(magnitude);
    return qint64(magnitude);
}

QString versionText(qint64 major, qint64 minor, qint64 bug, qint64 build) {
    return QStringLiteral("%1.%2.%3 (BUILD %4)").arg(major).arg(minor).arg(bug).arg(build);
}
