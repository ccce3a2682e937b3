/*
 * Extracts symbol names, kinds and anchors from documentation pages parsed into libxml2 trees.
 * fromDocument picks a reader from the site generator and a cheap substring test of the raw HTML.
 * readDoxygen walks the page once, carrying the current section's kind and the latest anchor and
 * title forward to each member block. readDocBook emits every name of each reference entry's name
 * block under that entry's id. fromMarkdownPage parses the HTML itself and passes each heading
 * that has an id to headingName, which decides from the heading's text and its first code element
 * whether the heading names something, and of what kind.
 */
#include "PageSymbols.h"

#include "HtmlNodes.h"
#include "SymbolKind.h"

#include <QRegularExpression>
#include <QSet>

#include <utility>

using namespace HtmlNodes;

namespace PageSymbols {

namespace {

// Names longer than this are not names a reader types; a page that says otherwise is not
// believed.
constexpr qsizetype MaxNameLength = 256;

bool acceptable(const QString& name) {
    return !name.isEmpty() && name.size() <= MaxNameLength;
}

// The id a link lands on: Doxygen writes both, older versions only `name`.
QString anchorOf(xmlNode* node) {
    // id wins when both are present; when neither is present the anchor is empty.
    if (const std::optional<QString> id = attribute(node, "id"))
        return *id;
    return attribute(node, "name").value_or(QString());
}

bool isAnchorMark(xmlNode* node) {
    // Only link targets count: an a element with no href that carries an id or a name.
    return isElement(node, "a") && !hasAttribute(node, "href") &&
           (hasAttribute(node, "id") || hasAttribute(node, "name"));
}

// What the members under one of Doxygen's section headings are: "Function Documentation",
// "Member Function Documentation", "Macro Definition Documentation"...
QString kindOfSection(const QString& heading) {
    // The first listed word the heading contains decides, so the order matters. "member function"
    // is tried before "function", making "Member Function Documentation" a method, while "Friend
    // Function Documentation" hits "friend" first. "Member Data Documentation" gives "member" and
    // "Member Typedef Documentation" gives "type". "propert" covers both property and properties,
    // and a heading matching no word gives "symbol".
    const QString text = heading.toLower();
    const std::pair<const char*, const char*> words[] = {
        {"friend", "function"},   {"constructor", "method"},  {"member function", "method"},
        {"function", "function"}, {"macro", "macro"},         {"define", "macro"},
        {"typedef", "type"},      {"enumeration", "enum"},    {"enum", "enum"},
        {"variable", "variable"}, {"propert", "property"},    {"event", "event"},
        {"signal", "event"},      {"slot", "method"},         {"data", "member"},
        {"field", "member"},      {"attribute", "attribute"},
    };
    for (const auto& [word, kind] : words)
        if (text.contains(QLatin1String(word)))
            return QLatin1String(kind);
    return QStringLiteral("symbol");
}

const QRegularExpression& identifierPattern() {
    // Identifiers may contain '~', so destructors such as "~Widget" match, and they may be
    // qualified by "::" segments. The pattern is compiled once.
    static const QRegularExpression identifier(
        QStringLiteral("[A-Za-z_~][A-Za-z0-9_~]*(?:::[A-Za-z_~][A-Za-z0-9_~]*)*"));
    return identifier;
}

// The member's name from its title ("◆ SDL_GetError()", "resize() [2/3]"), or from its
// declaration ("const char * SDL_GetError") when the page has no titles (older Doxygen),
// qualified by its class where the declaration says it ("int SDL_Rect::x").
QString memberName(const QString& title, const QString& declaration) {
    QString name;
    const QRegularExpression& identifier = identifierPattern();
    // The title's first identifier wins: "◆ SDL_GetError()" gives "SDL_GetError", and "resize()
    // [2/3]" gives "resize".
    if (!title.isEmpty()) {
        const QRegularExpressionMatch match = identifier.match(title);
        if (match.hasMatch())
            name = match.captured();
    }
    // The text before the first '(', or the whole declaration when it has none.
    QString beforeArguments = declaration.section(QLatin1Char('('), 0, 0);
    // Without a title, the last identifier before the arguments is the name: "const char *
    // SDL_GetError" matches "const", "char" and "SDL_GetError", and the last one is kept.
    if (name.isEmpty()) {
        QRegularExpressionMatchIterator all = identifier.globalMatch(beforeArguments);
        while (all.hasNext())
            name = all.next().captured();
    }
    if (name.isEmpty())
        return name;
    // A declared token that ends in "::" plus the name is preferred, so the title "x" with the
    // declaration "int SDL_Rect::x" gives "SDL_Rect::x".
    QRegularExpressionMatchIterator all = identifier.globalMatch(beforeArguments);
    while (all.hasNext()) {
        const QString token = all.next().captured();
        if (token.endsWith(QStringLiteral("::") + name))
            return token;
    }
    return name;
}

// "SDL_Rect Struct Reference", "Widget< T > Class Template Reference": the compound a
// Doxygen page is about.
std::optional<PageSymbol> compoundOfTitle(const QString& title) {
    // The title must start with the name, and the lazy capture stops at the first kind word
    // followed by "Reference", optionally with " Template" in between. "Widget< T > Class Template
    // Reference" captures "Widget< T >", which is cut below.
    static const QRegularExpression reference(
        QStringLiteral("^(.+?)\\s+(Class|Struct|Union|Interface|Namespace|Protocol|Category|"
                       "Exception|Concept|File)(?: Template)? Reference\\b"));
    const QRegularExpressionMatch match = reference.match(title);
    if (!match.hasMatch())
        return std::nullopt;
    QString name = match.captured(1);
    // The template's parameters are not part of the name a reader types.
    if (const qsizetype open = name.indexOf(QLatin1Char('<')); open > 0)
        name = name.left(open).trimmed();
    if (!acceptable(name))
        return std::nullopt;
    // An empty anchor means the compound is the page itself.
    return PageSymbol{name, SymbolKind::normalized(match.captured(2)), QString()};
}

void readDoxygen(xmlNode* root, std::vector<PageSymbol>& symbols) {
    // The walk visits elements in document order and carries state between them. The section kind
    // comes from the latest groupheader and is "symbol" before any. The anchor and title are those
    // seen since the last member block; each memitem consumes and clears them, so a member without
    // its own mark or title does not inherit the previous member's.
    QString sectionKind = QStringLiteral("symbol");
    QString anchor;
    QString title;
    for (xmlNode* node = root; node; node = nextInWalk(node, root)) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (isAnchorMark(node)) {
            anchor = anchorOf(node);
        } else if (isElement(node, "h2") && hasClass(node, "groupheader")) {
            sectionKind = kindOfSection(readerText(node));
        } else if (hasClass(node, "memtitle")) {
            title = readerText(node);
        } else if (isElement(node, "div") && hasClass(node, "title") && node->parent &&
                   hasClass(node->parent, "headertitle")) {
            if (std::optional<PageSymbol> compound = compoundOfTitle(readerText(node)))
                symbols.push_back(std::move(*compound));
        } else if (isElement(node, "div") && hasClass(node, "memitem")) {
            xmlNode* declaration = findElement(node, [](xmlNode* candidate) {
                return isElement(candidate, "td") && hasClass(candidate, "memname");
            });
            // Empty when the memitem holds no memname cell; memberName then works from the title
            // alone.
            const QString declared = declaration ? readerText(declaration) : QString();
            const QString name = memberName(title, declared);
            if (acceptable(name))
                symbols.push_back({name,
                                   declared.startsWith(QLatin1String("#define"))
                                       ? QStringLiteral("macro")
                                       : sectionKind,
                                   anchor});
            anchor.clear();
            title.clear();
        } else if (isElement(node, "td") && hasClass(node, "fieldname") &&
                   sectionKind == QLatin1String("enum")) {
            // An enumeration's values, each with its own mark.
            xmlNode* mark = findElement(node, isAnchorMark);
            const QString value = readerText(node);
            if (mark && acceptable(value))
                symbols.push_back({value, QStringLiteral("constant"), anchorOf(mark)});
        }
    }
}

// The element's nearest enclosing reference entry's id.
QString refentryId(xmlNode* node) {
    // Climbs element ancestors only and stops at the document node. The first ancestor with the
    // class refentry gives its id, or empty when it has no id.
    for (xmlNode* up = node->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent)
        if (hasClass(up, "refentry"))
            return attribute(up, "id").value_or(QString());
    return QString();
}

// DocBook's reference entries: "SELECT, TABLE, WITH — retrieve rows" under the entry's
// name block, the entry's title in span.refentrytitle.
void readDocBook(xmlNode* root, std::vector<PageSymbol>& symbols) {
    for (xmlNode* block = root; block;) {
        if (block->type != XML_ELEMENT_NODE || !hasClass(block, "refnamediv")) {
            block = nextInWalk(block, root);
            continue;
        }
        const QString anchor = refentryId(block);
        QStringList names;
        if (xmlNode* title =
                findElement(block, [](xmlNode* node) { return hasClass(node, "refentrytitle"); }))
            names << readerText(title);
        if (xmlNode* purpose =
                findElement(block, [](xmlNode* node) { return isElement(node, "p"); })) {
            const QString line = readerText(purpose);
            // The separator is an em dash, "--" or "-", with whitespace on both sides. Because at
            // must be positive, a line that starts with the separator contributes no names,
            // leaving only the title.
            static const QRegularExpression dash(QStringLiteral("\\s+(?:\u2014|--|-)\\s+"));
            const qsizetype at = line.indexOf(dash);
            if (at > 0)
                for (const QString& name : line.left(at).split(QLatin1Char(',')))
                    names << name.trimmed();
        }
        // Example: the title "SELECT" and the purpose "SELECT, TABLE, WITH — retrieve rows" give
        // SELECT once, then TABLE and WITH. Each has the kind "entry" and the refentry's id as its
        // anchor.
        QSet<QString> seen;
        for (const QString& name : std::as_const(names))
            if (acceptable(name) && !seen.contains(name)) {
                seen.insert(name);
                symbols.push_back({name, QStringLiteral("entry"), anchor});
            }
        block = nextInWalk(block, root, false);
    }
}

QString textOfFirstCode(xmlNode* heading) {
    // The first code element findElement reaches from the heading, or empty when there is none;
    // headingName compares the heading's text against it.
    xmlNode* code = findElement(heading, [](xmlNode* node) { return isElement(node, "code"); });
    return code ? readerText(code) : QString();
}

} // namespace

SymbolsOnPage fromDocument(xmlDoc* doc, SiteGenerator generator, const QByteArray& html) {
    SymbolsOnPage found;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root)
        return found;
    // Substring tests on the raw HTML skip the walk for pages that cannot hold these structures.
    // Any other generator, or a page without the markers, yields nothing.
    if (generator == SiteGenerator::Doxygen &&
        (html.contains("memitem") || html.contains("headertitle"))) {
        found.source = QStringLiteral("Doxygen member documentation");
        readDoxygen(root, found.symbols);
    } else if (generator == SiteGenerator::Plain && html.contains("refnamediv")) {
        found.source = QStringLiteral("DocBook reference entries");
        readDocBook(root, found.symbols);
    }
    // The source is kept only when names were found, so an empty result always has an empty
    // source.
    if (found.symbols.empty())
        found.source.clear();
    return found;
}

SymbolsOnPage fromMarkdownPage(const QByteArray& html) {
    SymbolsOnPage found;
    // Bytes without "<h" cannot hold a heading element, so such a page is not parsed at all.
    if (!html.contains("<h"))
        return found;
    const Document doc = parse(html, true);
    // A failed parse leaves no root, and the loop below does not run.
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    for (xmlNode* node = root; node;) {
        // Only headings with an id are read, because the id becomes the symbol's anchor; every
        // other node just continues the walk.
        if (headingLevel(node) == 0 || !hasAttribute(node, "id")) {
            node = nextInWalk(node, root);
            continue;
        }
        if (std::optional<PageSymbol> symbol =
                headingName(readerText(node), textOfFirstCode(node))) {
            symbol->anchor = *attribute(node, "id");
            found.symbols.push_back(std::move(*symbol));
        }
        node = nextInWalk(node, root, false);
    }
    if (!found.symbols.empty())
        found.source = QStringLiteral("Markdown headings");
    return found;
}

std::optional<PageSymbol> headingName(const QString& heading, const QString& code) {
    // "Class:", "Static method:", "Event:" say what the code after them is.
    static const QRegularExpression labelled(
        QStringLiteral("^(class|struct|interface|enum|type|module|namespace|function|method|"
                       "static method|class method|constructor|property|event|macro|constant|"
                       "option|variable)\\s*:\\s*(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    // A leading label is split off and lowercased: "Class: AbortError extends Error" gives the
    // label "class" and the rest "AbortError extends Error".
    QString rest = heading.trimmed();
    QString label;
    if (const QRegularExpressionMatch match = labelled.match(rest); match.hasMatch()) {
        label = match.captured(1).toLower();
        rest = match.captured(2).trimmed();
    }
    const QString trimmedCode = code.trimmed();
    // The code names the thing when it is the whole heading, or what follows a label
    // ("Class: `AbortError` extends `Error`"). Without code, a heading is a name only when
    // labelled or written as a call ("readFile(path)"); "Caveats of `fs.watch`" is prose.
    bool plainCall = false;
    // With the code "AbortError", the labelled rest above starts with the code and is cut down to
    // it. An unlabelled "Caveats of fs.watch" with the code "fs.watch" is rejected. With neither
    // code nor label, only the call form is accepted further on.
    if (!trimmedCode.isEmpty() && rest.startsWith(trimmedCode) &&
        (!label.isEmpty() || rest == trimmedCode))
        rest = trimmedCode;
    else if (!trimmedCode.isEmpty())
        return std::nullopt;
    else if (label.isEmpty())
        plainCall = true;

    // Event names may be quoted: "Event: 'close'" gives "close". A name that still holds a space
    // is rejected.
    if (label == QLatin1String("event")) {
        QString name = rest;
        if (name.size() >= 2 &&
            (name.front() == QLatin1Char('\'') || name.front() == QLatin1Char('"')) &&
            name.back() == name.front())
            name = name.mid(1, name.size() - 2);
        if (!acceptable(name) || name.contains(QLatin1Char(' ')))
            return std::nullopt;
        return PageSymbol{name, QStringLiteral("event"), QString()};
    }

    bool constructs = false;
    // A leading "new " marks a constructor: "new Foo(options)" continues as "Foo(options)".
    if (rest.startsWith(QLatin1String("new "))) {
        constructs = true;
        rest = rest.mid(4).trimmed();
    }
    static const QRegularExpression chain(
        QStringLiteral("^[A-Za-z_$][\\w$]*(?:(?:\\.|::|#)[A-Za-z_$][\\w$]*)*"));
    const QRegularExpressionMatch match = chain.match(rest);
    if (!match.hasMatch() || !acceptable(match.captured()))
        return std::nullopt;
    const QString name = match.captured();
    const QString after = rest.mid(name.size());
    // The rest counts as a call only when it starts with '(' and ends with ')', as "(path)" does
    // after "readFile".
    const bool call = after.startsWith(QLatin1Char('(')) && after.endsWith(QLatin1Char(')'));
    // An unlabelled heading without code must be a call. Otherwise, trailing text is allowed only
    // after a label or when it is a call, so "Class: Foo extends Bar" without code passes with the
    // name "Foo".
    if (plainCall ? !call : !after.trimmed().isEmpty() && !call && label.isEmpty())
        return std::nullopt;

    QString kind;
    // The first rule that applies wins. "new" gives constructor, "static method" and "class
    // method" give method, and other labels are normalized. A call is a function, an all-capitals
    // name with '_' such as "MAX_PATH" is a constant, a dotted name such as "process.env" is a
    // property, and anything else is a symbol.
    if (constructs)
        kind = QStringLiteral("constructor");
    else if (label.endsWith(QLatin1String("method")))
        kind = QStringLiteral("method");
    else if (!label.isEmpty())
        kind = SymbolKind::normalized(label);
    else if (call)
        kind = QStringLiteral("function");
    else if (name == name.toUpper() && name.contains(QLatin1Char('_')))
        kind = QStringLiteral("constant");
    else if (name.contains(QLatin1Char('.')))
        kind = QStringLiteral("property");
    else
        kind = QStringLiteral("symbol");
    // The anchor stays empty here; fromMarkdownPage fills it from the heading's id.
    return PageSymbol{name, kind, QString()};
}

} // namespace PageSymbols
