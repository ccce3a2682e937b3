/*
 * Collects the names a tree's index files give. It tries Sphinx inventories, then Doxygen tag
 * files, then Devhelp books, and stops at the first kind that yields any name. One Reader carries
 * the results across the passes. read hands each pass a lambda that parses one file with its
 * format's reader and feeds the names to Reader::add, which resolves each link against a folder
 * into an absolute path and a decoded anchor. Problems from every pass that was tried stay in the
 * result, even when a later pass supplies the names.
 */
#include "IndexSymbols.h"

#include "DevhelpBook.h"
#include "DoxygenTagFile.h"
#include "PageJob.h"
#include "SourceFile.h"
#include "SphinxInventory.h"
#include "SymbolKind.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

namespace IndexSymbolReader {

namespace {

// Names are what a reader types: one line, not a paragraph.
constexpr qsizetype MaxNameLength = 256;

// Sphinx roles that are not names: section labels, whole documents, grammar tokens and the
// parameters of C and C++ functions (listed under the function already).
bool isNameRole(const QString& role) {
    // Only the role's part after the last colon counts, lowercased. "std:label" and "std:doc" are
    // dropped, "cpp:functionParam" becomes "functionparam" and is dropped for its ending, and
    // "py:method" is kept.
    const QString what = role.section(QLatin1Char(':'), -1).toLower();
    return what != QLatin1String("label") && what != QLatin1String("doc") &&
           what != QLatin1String("token") && !what.endsWith(QLatin1String("param"));
}

// gi-docgen's books name properties and signals in a sentence: "The GtkWindow:title
// property", "The GtkWidget::destroy signal"; the name is what the sentence names.
QString keywordName(const DevhelpBook::Keyword& keyword) {
    // Example: the name "The GtkWindow:title property" with type "property" has the suffix "
    // property" (9 characters). The name is longer than 4 + 9, so mid(4, 28 - 4 - 9) gives
    // "GtkWindow:title". A name missing either end, or holding nothing between them, is kept
    // whole.
    const QString suffix = QLatin1Char(' ') + keyword.type;
    if (!keyword.type.isEmpty() && keyword.name.startsWith(QLatin1String("The ")) &&
        keyword.name.endsWith(suffix) && keyword.name.size() > 4 + suffix.size())
        return keyword.name.mid(4, keyword.name.size() - 4 - suffix.size());
    return keyword.name;
}

// Accumulates one IndexSymbols across every readAll call. mTree is held by reference, so the tree
// handle given to read must outlive the Reader.
class Reader {
public:
    Reader(const QString& root, const SourceFile::Folder& tree) : mRoot(root), mTree(tree) {}

    // Adds the name at `link`, relative to `folder`; links to other sites are not pages here.
    void add(const QString& name, const QString& kind, const QString& folder, const QString& link) {
        // Whitespace is collapsed first, so a wrapped name becomes one line, and the length bound
        // applies to that collapsed form.
        const QString plain = name.simplified();
        if (plain.isEmpty() || plain.size() > MaxNameLength)
            return;
        const std::optional<LocalReference> reference = localReference(folder, link);
        // A link that localReference cannot place is dropped silently, with no problem recorded.
        if (!reference)
            return;
        // The fragment is percent-decoded: "#a%20b" is stored as the anchor "a b".
        mFound.symbols.push_back({plain, kind, reference->path,
                                  QUrl::fromPercentEncoding(reference->fragment.toUtf8())});
    }

    // Reads the files of one kind; each gives its names through `readOne`.
    void readAll(
        const QStringList& files, const QString& what,
        const std::function<std::optional<QString>(const QString&, const QByteArray&)>& readOne) {
        // Counts the files that parsed, whether or not they gave names. A file that cannot be read
        // or parsed becomes a problem line instead.
        int used = 0;
        for (const QString& file : files) {
            const std::variant<QByteArray, QString> bytes = readIndex(file);
            std::optional<QString> problem;
            if (const QString* unreadable = std::get_if<QString>(&bytes))
                problem = *unreadable;
            else
                problem = readOne(file, std::get<QByteArray>(bytes));
            if (problem)
                mFound.problems << QStringLiteral("The index %1 is not used: it %2.")
                                       .arg(shown(file), *problem);
            else
                ++used;
        }
        // The first pass that finds names sets the source. One file read alone gives its file name
        // ("objects.inv"); otherwise the source is the count of parsed files, so three inventories
        // with one broken give "2 Sphinx inventories".
        if (!mFound.symbols.empty() && mFound.source.isEmpty())
            mFound.source = used == 1 && files.size() == 1
                                ? QFileInfo(files.first()).fileName()
                                : QStringLiteral("%1 %2").arg(used).arg(what);
    }

    // Moves the results out; read calls this only as its final step.
    IndexSymbols take() { return std::move(mFound); }
    bool found() const { return !mFound.symbols.empty(); }

private:
    std::variant<QByteArray, QString> readIndex(const QString& file) const {
        return readIndexFile(file, mRoot, mTree);
    }

    QString shown(const QString& file) const {
        return isInsideRoot(file) ? QDir(mRoot).relativeFilePath(file) : file;
    }
    bool isInsideRoot(const QString& file) const {
        // The trailing slash keeps a sibling such as "/docs2/x" from counting as inside "/docs".
        return file.startsWith(mRoot + QLatin1Char('/'));
    }

    QString mRoot;
    const SourceFile::Folder& mTree;
    IndexSymbols mFound;
};

} // namespace

std::variant<QByteArray, QString> readIndexFile(const QString& file, const QString& root,
                                                const SourceFile::Folder& tree) {
    // Uses the same slash-terminated prefix test as Reader::isInsideRoot, so a file is shown
    // relative to the root exactly when it was read through the tree.
    if (file.startsWith(root + QLatin1Char('/')))
        return tree.read(QDir(root).relativeFilePath(file), std::nullopt, MaxIndexBytes);
    return SourceFile::readBesideTree(file, MaxIndexBytes);
}

IndexSymbols read(const TreeIndexFiles& files, const QString& root,
                  const SourceFile::Folder& tree) {
    // The prefix tests in Reader and readIndexFile compare file paths against this canonical form,
    // with symbolic links resolved.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    Reader reader(canonicalRoot, tree);

    reader.readAll(files.inventories, QStringLiteral("Sphinx inventories"),
                   [&](const QString& file, const QByteArray& bytes) -> std::optional<QString> {
                       auto entries = SphinxInventory::read(bytes);
                       if (const QString* problem = std::get_if<QString>(&entries))
                           return *problem;
                       // Inventory URIs are resolved from the inventory's own folder. The role's
                       // last part is the kind, so "py:method" gives "method" before it is
                       // normalized.
                       const QString folder = QFileInfo(file).absolutePath();
                       for (const SphinxInventory::Entry& entry :
                            std::get<std::vector<SphinxInventory::Entry>>(entries))
                           if (isNameRole(entry.role))
                               reader.add(
                                   entry.name,
                                   SymbolKind::normalized(entry.role.section(QLatin1Char(':'), -1)),
                                   folder, entry.uri);
                       return std::nullopt;
                   });
    // Names from one kind end the search, and the later kinds are never read.
    if (reader.found())
        return reader.take();

    reader.readAll(files.tagFiles, QStringLiteral("Doxygen tag files"),
                   [&](const QString& file, const QByteArray& bytes) -> std::optional<QString> {
                       auto entries = DoxygenTagFile::read(bytes);
                       if (const QString* problem = std::get_if<QString>(&entries))
                           return *problem;
                       // Files are named from the site's HTML folder, where Doxygen writes
                       // the tag file unless told otherwise.
                       const QString folder = QFileInfo(file).absolutePath();
                       for (const DoxygenTagFile::Entry& entry :
                            std::get<std::vector<DoxygenTagFile::Entry>>(entries)) {
                           // Example: file "classWidget.html" with anchor "a1b2" gives
                           // "classWidget.html#a1b2"; without an anchor the link is the page
                           // alone.
                           const QString link = entry.anchor.isEmpty()
                                                    ? entry.file
                                                    : entry.file + QLatin1Char('#') + entry.anchor;
                           reader.add(entry.name, SymbolKind::normalized(entry.kind), folder, link);
                       }
                       return std::nullopt;
                   });
    if (reader.found())
        return reader.take();

    reader.readAll(files.devhelpBooks, QStringLiteral("Devhelp books"),
                   [&](const QString& file, const QByteArray& bytes) -> std::optional<QString> {
                       auto book = DevhelpBook::read(bytes);
                       if (const QString* problem = std::get_if<QString>(&book))
                           return *problem;
                       const DevhelpBook& read = std::get<DevhelpBook>(book);
                       const QString folder =
                           TreeIndexes::bookLinkFolder(read.base(), file, canonicalRoot);
                       // keywordName strips gi-docgen's sentences, so properties and signals are
                       // stored as bare names.
                       for (const DevhelpBook::Keyword& keyword : read.keywords())
                           reader.add(keywordName(keyword), SymbolKind::normalized(keyword.type),
                                      folder, keyword.link);
                       return std::nullopt;
                   });
    // The Devhelp pass's result is returned even when it is empty, carrying every problem met on
    // the way.
    return reader.take();
}

} // namespace IndexSymbolReader
