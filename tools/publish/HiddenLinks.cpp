#include "HiddenLinks.h"

#include "HtmlNodes.h"

#include <QRegularExpression>

#include <optional>
#include <string_view>
#include <vector>

using namespace HtmlNodes;

namespace HiddenLinks {

void Rules::add(const Rules& other) {
    classes.unite(other.classes);
    ids.unite(other.ids);
}

namespace {

// A selector that names one class or one id, optionally of one element: what a plain rule
// looks like. Anything else (a descendant, a pseudo-class, an attribute) is a condition.
const QRegularExpression
    plainSelector(QStringLiteral("^[A-Za-z][A-Za-z0-9]*?([.#])([-_A-Za-z0-9]+)$|"
                                 "^([.#])([-_A-Za-z0-9]+)$"));
// The last display a rule's declarations set.
const QRegularExpression displayDeclaration(QStringLiteral("(?:^|;)\\s*display\\s*:\\s*([-a-z]+)"),
                                            QRegularExpression::CaseInsensitiveOption);

struct Reading {
    Rules hidden;
    Rules shown;
};

void note(Reading& reading, const QString& selectors, const QString& declarations,
          bool conditional) {
    QString display;
    for (auto match = displayDeclaration.globalMatch(declarations); match.hasNext();)
        display = match.next().captured(1).toLower();
    if (display.isEmpty())
        return;
    for (const QString& selector : selectors.split(QLatin1Char(','))) {
        const QRegularExpressionMatch plain = plainSelector.match(selector.trimmed());
        if (!plain.hasMatch())
            continue;
        const bool isClass = (plain.captured(1) + plain.captured(3)) == QLatin1String(".");
        const QString name = plain.captured(2) + plain.captured(4);
        if (display != QLatin1String("none"))
            (isClass ? reading.shown.classes : reading.shown.ids).insert(name);
        else if (!conditional)
            (isClass ? reading.hidden.classes : reading.hidden.ids).insert(name);
    }
}

// Reads the rules of `css` from `at` to the end of its block; a block inside an at-rule is
// read as conditional.
void readRules(const QString& css, qsizetype& at, bool conditional, Reading& reading) {
    while (at < css.size()) {
        const qsizetype open = css.indexOf(QLatin1Char('{'), at);
        const qsizetype close = css.indexOf(QLatin1Char('}'), at);
        if (close >= 0 && (open < 0 || close < open)) {
            at = close + 1; // the end of the enclosing block
            return;
        }
        if (open < 0) {
            at = css.size();
            return;
        }
        QString prelude = css.mid(at, open - at).trimmed();
        // Statements such as @import end at their semicolon, before the next rule.
        while (prelude.startsWith(QLatin1Char('@')) && prelude.contains(QLatin1Char(';')))
            prelude = prelude.mid(prelude.indexOf(QLatin1Char(';')) + 1).trimmed();
        at = open + 1;
        if (prelude.startsWith(QLatin1Char('@'))) {
            readRules(css, at, true, reading);
            continue;
        }
        const qsizetype end = css.indexOf(QLatin1Char('}'), at);
        const QString declarations = css.mid(at, end < 0 ? -1 : end - at);
        note(reading, prelude, declarations, conditional);
        at = end < 0 ? css.size() : end + 1;
    }
}

// Characters of text below `element`, and of text inside its links.
void countText(xmlNode* element, qsizetype& text, qsizetype& linked) {
    for (xmlNode* node = element->children; node; node = nextInWalk(node, element)) {
        if (node->type != XML_TEXT_NODE)
            continue;
        const qsizetype length = fromXml(node->content).trimmed().size();
        text += length;
        for (const xmlNode* up = node->parent; up && up != element->parent; up = up->parent)
            if (isElement(up, "a")) {
                linked += length;
                break;
            }
    }
}

bool isHidden(const xmlNode* node, const Rules& rules) {
    if (const xmlChar* id = valueInPlace(node, "id"); id && rules.ids.contains(fromXml(id)))
        return true;
    return anyClass(node, [&](std::string_view word) {
        return rules.classes.contains(QString::fromUtf8(word.data(), qsizetype(word.size())));
    });
}

} // namespace

Rules hiddenBy(const QByteArray& css) {
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QString text = QString::fromUtf8(css).remove(comment);
    Reading reading;
    qsizetype at = 0;
    while (at < text.size())
        readRules(text, at, false, reading);
    reading.hidden.classes.subtract(reading.shown.classes);
    reading.hidden.ids.subtract(reading.shown.ids);
    return reading.hidden;
}

int takeOut(xmlNode* body, const Rules& rules, const std::function<void(xmlNode*)>& taken) {
    if (rules.isEmpty() || !body)
        return 0;
    // The page's own words are counted only when a hidden element asks: most pages have none.
    std::optional<qsizetype> pageText;
    const auto wordsOfPage = [&] {
        if (!pageText) {
            qsizetype linked = 0;
            countText(body, pageText.emplace(0), linked);
        }
        return *pageText;
    };
    std::vector<xmlNode*> found;
    for (xmlNode* node = body->children; node;) {
        if (node->type == XML_ELEMENT_NODE && isHidden(node, rules)) {
            qsizetype text = 0;
            qsizetype linked = 0;
            countText(node, text, linked);
            if (linked > 0 && linked * 4 >= text && text * 2 <= wordsOfPage()) {
                found.push_back(node);
                node = nextInWalk(node, body, false); // what lies inside goes with it
                continue;
            }
        }
        node = nextInWalk(node, body);
    }
    for (xmlNode* node : found) {
        if (taken)
            taken(node);
        remove(node);
    }
    return int(found.size());
}

} // namespace HiddenLinks
