#include "MatchSection.h"

#include "HtmlText.h"
#include "ReleaseSearch.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool startsWithFolded(std::string_view text, std::size_t at, std::string_view lowerWord) {
    if (text.size() - at < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

// An element that carries an id: where its tag starts in the page, and the id.
struct IdMark {
    std::size_t at;
    QString id;
};

// Reads one tag that starts at `at` (just after "<" and a letter), to its closing ">".
// Returns where the scan goes on, with the tag's id (if any) and its name in lower case.
std::size_t readTag(std::string_view html, std::size_t at, QByteArray& name, QString& id) {
    std::size_t i = at;
    while (i < html.size() && !isSpace(html[i]) && html[i] != '>' && html[i] != '/')
        name.append(html[i++]);
    name = name.toLower();
    while (i < html.size() && html[i] != '>') {
        if (isSpace(html[i]) || html[i] == '/') {
            ++i;
            continue;
        }
        const std::size_t attributeStart = i;
        while (i < html.size() && !isSpace(html[i]) && html[i] != '=' && html[i] != '>')
            ++i;
        const std::string_view attribute = html.substr(attributeStart, i - attributeStart);
        while (i < html.size() && isSpace(html[i]))
            ++i;
        if (i >= html.size() || html[i] != '=')
            continue;
        ++i;
        while (i < html.size() && isSpace(html[i]))
            ++i;
        std::size_t valueStart = i;
        std::size_t valueEnd = i;
        if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
            const char quote = html[i];
            valueStart = ++i;
            while (i < html.size() && html[i] != quote)
                ++i;
            valueEnd = i;
            if (i < html.size())
                ++i;
        } else {
            while (i < html.size() && !isSpace(html[i]) && html[i] != '>')
                ++i;
            valueEnd = i;
        }
        if (attribute.size() == 2 && startsWithFolded(attribute, 0, "id") && id.isEmpty())
            // Character references decoded, as the page's script will look the id up.
            id = QString::fromUtf8(
                HtmlText::fromHtml(html.substr(valueStart, valueEnd - valueStart)));
    }
    return i < html.size() ? i + 1 : i;
}

// Every element with an id, in page order. Comments, and what scripts and styles hold, are
// skipped: a "<" in them starts no element.
std::vector<IdMark> idMarks(std::string_view html) {
    std::vector<IdMark> marks;
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        if (i + 1 >= html.size() || !isAsciiLetter(html[i + 1])) {
            ++i;
            continue;
        }
        QByteArray name;
        QString id;
        const std::size_t tagStart = i;
        i = readTag(html, i + 1, name, id);
        if (!id.isEmpty())
            marks.push_back({tagStart, id});
        if (name == "script" || name == "style") {
            const std::string_view closing = name == "script" ? "</script" : "</style";
            std::size_t end = i;
            while ((end = html.find("</", end)) != std::string_view::npos &&
                   !startsWithFolded(html, end, closing))
                end += 2;
            i = end == std::string_view::npos ? html.size() : end;
        }
    }
    return marks;
}

} // namespace

namespace MatchSection {

QString anchorOf(const QByteArray& html, const QString& term) {
    if (term.isEmpty())
        return {};
    const std::string_view page(html.constData(), static_cast<std::size_t>(html.size()));
    const std::vector<IdMark> marks = idMarks(page);

    // The words of each stretch between two elements with ids, in turn: the first stretch
    // whose words hold the term is the section it is found in.
    std::vector<QByteArray> stretches;
    std::size_t from = 0;
    for (std::size_t mark = 0; mark <= marks.size(); ++mark) {
        const std::size_t to = mark < marks.size() ? marks[mark].at : page.size();
        stretches.push_back(HtmlText::fromHtml(page.substr(from, to - from)));
        if (ReleaseSearch::countOccurrences(stretches.back(), term) > 0)
            return mark == 0 ? QString() : marks[mark - 1].id;
        from = to;
    }
    // A word an element with an id cuts in two ("as<span id=x>yn</span>cio") is whole again
    // when the stretches are joined: the section is the one its first letters are in.
    QString joined;
    std::vector<qsizetype> starts;
    for (const QByteArray& words : stretches) {
        starts.push_back(joined.size());
        joined += QString::fromUtf8(words);
    }
    const qsizetype found = joined.indexOf(term, 0, Qt::CaseInsensitive);
    if (found < 0)
        return {};
    const auto stretch = std::upper_bound(starts.begin(), starts.end(), found) - starts.begin() - 1;
    return stretch <= 0 ? QString() : marks[std::size_t(stretch) - 1].id;
}

QString sectionFor(const DocumentationObject& node, const QString& query) {
    for (const QString& term : ReleaseSearch::terms(query)) {
        if (ReleaseSearch::countOccurrences(QStringView(node.Name), term) > 0)
            return {};
        if (ReleaseSearch::countOccurrences(node.SearchText(), term) > 0)
            return anchorOf(node.Content(), term);
    }
    return {};
}

} // namespace MatchSection
