#include "DevhelpBook.h"

#include <pugixml.hpp>

#include <cstring>

namespace {

QString text(const pugi::xml_attribute& attribute) {
    return QString::fromUtf8(attribute.value()).trimmed();
}

// Element names are compared without a prefix: some books put their elements in a named
// namespace of Devhelp's.
bool named(const pugi::xml_node& node, const char* name) {
    const char* full = node.name();
    const char* colon = std::strchr(full, ':');
    return std::strcmp(colon ? colon + 1 : full, name) == 0;
}

void readChapters(const pugi::xml_node& parent, std::vector<DevhelpBook::Chapter>& into,
                  int depth) {
    if (depth >= DevhelpBook::MaxChapterDepth)
        return;
    for (const pugi::xml_node& sub : parent.children()) {
        if (sub.type() != pugi::node_element || !named(sub, "sub"))
            continue;
        DevhelpBook::Chapter chapter{text(sub.attribute("name")), text(sub.attribute("link")), {}};
        readChapters(sub, chapter.children, depth + 1);
        into.push_back(std::move(chapter));
    }
}

} // namespace

std::variant<DevhelpBook, QString> DevhelpBook::readHead(const QByteArray& bytes) {
    // The start tag of the document element, read as an empty document of its own: what
    // comes before it (the declaration, comments) is skipped, quotes are honoured.
    qsizetype start = bytes.indexOf("<book");
    if (start < 0)
        start = bytes.indexOf(":book");
    const qsizetype open = start < 0 ? -1 : bytes.lastIndexOf('<', start);
    if (open < 0)
        return read(bytes);
    char quote = 0;
    for (qsizetype at = open; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            QByteArray head = bytes.left(open) + bytes.sliced(open, at - open);
            if (!head.endsWith('/'))
                head += '/';
            // "<book" met first in a comment, say: the whole book tells.
            std::variant<DevhelpBook, QString> book = read(head + '>');
            return std::holds_alternative<DevhelpBook>(book) ? book : read(bytes);
        }
    }
    return read(bytes);
}

std::variant<DevhelpBook, QString> DevhelpBook::read(const QByteArray& bytes) {
    pugi::xml_document document;
    // The older books declare ISO-8859-1; the parser follows the declaration.
    const pugi::xml_parse_result parsed = document.load_buffer(
        bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return QStringLiteral("is not well-formed XML (%1 at byte %2)")
            .arg(QString::fromUtf8(parsed.description()))
            .arg(parsed.offset);
    const pugi::xml_node root = document.document_element();
    if (!named(root, "book"))
        return QStringLiteral("is not a Devhelp book");

    DevhelpBook book;
    book.mTitle = text(root.attribute("title"));
    book.mName = text(root.attribute("name"));
    book.mBase = text(root.attribute("base"));
    book.mLink = text(root.attribute("link"));
    book.mLanguage = text(root.attribute("language"));
    for (const pugi::xml_node& part : root.children()) {
        if (named(part, "chapters"))
            readChapters(part, book.mChapters, 0);
        if (!named(part, "functions"))
            continue;
        for (const pugi::xml_node& entry : part.children()) {
            // The current format's keywords; the older one's functions, which carry no type.
            if (named(entry, "keyword") || named(entry, "function"))
                book.mKeywords.push_back({text(entry.attribute("name")),
                                          text(entry.attribute("type")),
                                          text(entry.attribute("link"))});
        }
    }
    return book;
}
