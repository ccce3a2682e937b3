/*
 * Turns the bytes of a Doxygen tag file into a flat list of entries: one for each named compound,
 * one for each member, and one for each enumeration value listed inside a member. read parses the
 * bytes with pugixml, checks the tagfile root and walks its direct compound children. The helpers
 * decide which compounds become entries themselves and which prefix their members' names with
 * "Name::". When an element names no page, a value falls back to its member's page and a member to
 * its compound's page.
 */
#include "DoxygenTagFile.h"

#include <pugixml.hpp>

#include <QSet>

#include <string_view>

namespace DoxygenTagFile {

namespace {

QString text(const pugi::xml_node& node) {
    return QString::fromUtf8(node.text().get()).trimmed();
}

// Doxygen leaves the extension out of some names of files, the older versions of all.
QString pageFile(const QString& file) {
    // Only the last path segment is checked for a dot, so "dir.d/classWidget" becomes
    // "dir.d/classWidget.html" while "classWidget.html" is kept. An empty name stays empty, so the
    // caller can see that it is missing and fall back to another page.
    if (file.isEmpty() || file.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        return file;
    return file + QStringLiteral(".html");
}

// Compounds whose members are named through them ("Widget::resize"); the members of files
// and groups are named as they are.
bool qualifiesMembers(const QString& kind) {
    // Built once, on the first call; the lookups are exact and case-sensitive.
    static const QSet<QString> scopes = {
        QStringLiteral("class"),     QStringLiteral("struct"),   QStringLiteral("union"),
        QStringLiteral("interface"), QStringLiteral("protocol"), QStringLiteral("exception"),
        QStringLiteral("namespace"), QStringLiteral("category"), QStringLiteral("concept")};
    return scopes.contains(kind);
}

// Compounds that are names a reader looks for; pages, groups, folders and examples are
// documents, found by their titles.
bool isNamedCompound(const QString& kind) {
    // Files are entries of their own, but their members stay unqualified because qualifiesMembers
    // rejects "file".
    return qualifiesMembers(kind) || kind == QLatin1String("file");
}

} // namespace

std::variant<std::vector<Entry>, QString> read(const QByteArray& bytes) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!parsed)
        return QStringLiteral("is not well-formed XML (%1 at byte %2)")
            .arg(QString::fromUtf8(parsed.description()))
            .arg(parsed.offset);
    const pugi::xml_node root = document.document_element();
    // The root's name is compared whole, prefix included, unlike the Devhelp reader's elements.
    if (std::string_view(root.name()) != "tagfile")
        return QStringLiteral("is not a Doxygen tag file");

    std::vector<Entry> entries;
    for (const pugi::xml_node& compound : root.children("compound")) {
        const QString kind = QString::fromUtf8(compound.attribute("kind").value());
        const QString name = text(compound.child("name"));
        const QString file = pageFile(text(compound.child("filename")));
        // A nameless compound is dropped together with all its members.
        if (name.isEmpty())
            continue;
        if (isNamedCompound(kind))
            entries.push_back({name, kind, file, QString()});
        // Example: class Widget gives the scope "Widget::", so its member "resize" of kind
        // "function" becomes "Widget::resize" of kind "method". In namespace ns, "f" becomes
        // "ns::f" and stays a "function". The members of a file or group get no scope and keep
        // their kind.
        const QString scope = qualifiesMembers(kind) ? name + QStringLiteral("::") : QString();
        const bool inType = kind != QLatin1String("namespace") && !scope.isEmpty();
        for (const pugi::xml_node& member : compound.children("member")) {
            QString memberKind = QString::fromUtf8(member.attribute("kind").value());
            const QString memberName = text(member.child("name"));
            if (memberName.isEmpty())
                continue;
            if (inType && memberKind == QLatin1String("function"))
                memberKind = QStringLiteral("method");
            QString memberFile = pageFile(text(member.child("anchorfile")));
            if (memberFile.isEmpty())
                memberFile = file;
            entries.push_back(
                {scope + memberName, memberKind, memberFile, text(member.child("anchor"))});
            // Newer versions list an enumeration's values inside it.
            for (const pugi::xml_node& value : member.children("enumvalue")) {
                const QString valueName = text(value);
                if (valueName.isEmpty())
                    continue;
                // Values take the compound's scope, not the enumeration's: value Red of Widget's
                // enum Color gives "Widget::Red".
                QString valueFile = pageFile(QString::fromUtf8(value.attribute("file").value()));
                entries.push_back({scope + valueName, QStringLiteral("enumvalue"),
                                   valueFile.isEmpty() ? memberFile : valueFile,
                                   QString::fromUtf8(value.attribute("anchor").value())});
            }
        }
    }
    return entries;
}

} // namespace DoxygenTagFile
