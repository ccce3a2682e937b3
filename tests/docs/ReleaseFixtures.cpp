/*
 * Writes small SQLite releases for the tests and reads them back the plain way, as a reference for
 * the loader to match. writeDatabase runs raw statements, and writeSymbols adds a symbols table
 * filled in one transaction. referenceTree asks DocumentationDatabase::GetChildren for the roots
 * with -1, then builds each node through referenceNode, which issues one children query per node
 * it builds. describeTree and treeNames flatten any tree through walk into indented lines, so two
 * trees compare as plain string lists and a node with the wrong ParentRef shows as a marked line.
 */
#include "ReleaseFixtures.h"

#include "DocumentationDatabase.h"

#include <QCryptographicHash>
#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <functional>

namespace {

// Builds the node for the row `row` stands on, then its whole subtree: one GetChildren query per
// node, with each child built by a recursive call. The call stack therefore grows with the tree's
// depth, and no node is checked against those already built.
DocumentationObjectPtr referenceNode(SQLite::Database& db, SQLite::Statement& row,
                                     const std::weak_ptr<DocumentationObject>& parentRef) {
    auto node = std::make_shared<DocumentationObject>();
    // id, name and content are read outside the try below, so a release lacking any of them makes
    // the whole reference read throw.
    node->ID = row.getColumn("id").getInt64();
    node->Name = QString::fromStdString(row.getColumn("name").getString());
    const std::string content = row.getColumn("content").getString();
    node->setContent(QByteArray::fromStdString(content));
    node->ParentRef = parentRef;
    try {
        // parent is read before tableofcontents, so when a release has no parent column the table
        // of contents is not read either, and both keep their defaults.
        node->Parent = row.getColumn("parent").getInt64();
        const std::string sections = row.getColumn("tableofcontents").getString();
        if (!sections.empty()) {
            // With exceptions off, invalid JSON yields a discarded value rather than a throw. Only
            // an object is kept, so an array, a scalar or broken text leaves TableOfContents
            // empty.
            auto parsed = nlohmann::ordered_json::parse(sections, nullptr, false);
            if (!parsed.is_discarded() && parsed.is_object())
                node->TableOfContents = parsed;
        }
    } catch (const std::exception&) {
        // A missing optional column leaves the fields it did not reach as they were.
    }
    SQLite::Statement children = DocumentationDatabase::GetChildren(db, node->ID);
    // One weak reference, made once and copied to every child, so all children of a node point at
    // the same parent without owning it.
    const std::weak_ptr<DocumentationObject> self = node;
    while (children.executeStep())
        node->Children.push_back(referenceNode(db, children, self));
    return node;
}

// Pre-order depth-first walk kept on an explicit stack instead of recursion, so a very deep tree
// does not deepen the call stack. Roots and children are pushed in reverse so they pop in stored
// order: children A, B, C are pushed as C, B, A, and A is visited first.
void walk(
    const std::vector<DocumentationObjectPtr>& roots,
    const std::function<void(const DocumentationObject&, int depth, bool rightParent)>& visit) {
    struct Pending {
        const DocumentationObject* node;
        const DocumentationObject* parent;
        int depth;
    };
    std::vector<Pending> pending;
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        pending.push_back({root->get(), nullptr, 0});
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        // rightParent compares the node's ParentRef with the node it was reached from. A root is
        // pushed with a null parent, so it counts as right only when its ParentRef is empty or
        // expired.
        visit(*next.node, next.depth, next.node->ParentRef.lock().get() == next.parent);
        for (auto child = next.node->Children.rbegin(); child != next.node->Children.rend();
             ++child)
            pending.push_back({child->get(), next.node, next.depth + 1});
    }
}

} // namespace

// Opens the file read-write, creating it when absent, and runs each statement in list order. An
// empty list still leaves a database file behind.
void ReleaseFixtures::writeDatabase(const QString& path, const QStringList& statements) {
    SQLite::Database db(QFile::encodeName(path).constData(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const QString& statement : statements)
        db.exec(statement.toStdString());
}

QStringList ReleaseFixtures::symbolTable() {
    // IF NOT EXISTS on both statements lets them run against a release that already has the table
    // or index without failing.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS symbols (name TEXT NOT NULL, kind TEXT NOT "
                           "NULL, node INTEGER NOT NULL, anchor TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS symbols_name ON symbols (name)")};
}

void ReleaseFixtures::writeSymbols(const QString& path, const std::vector<SymbolRow>& rows) {
    // The table is made through a separate connection first, so the insert statement below can be
    // prepared against it.
    writeDatabase(path, symbolTable());
    SQLite::Database db(QFile::encodeName(path).constData(), SQLite::OPEN_READWRITE);
    // All rows go into one transaction. If an insert throws before commit, the Transaction's
    // destructor rolls the rows back.
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db,
                             "INSERT INTO symbols (name, kind, node, anchor) VALUES (?, ?, ?, ?)");
    for (const SymbolRow& row : rows) {
        insert.bind(1, row.name.toStdString());
        insert.bind(2, row.kind.toStdString());
        insert.bind(3, static_cast<int64_t>(row.node));
        insert.bind(4, row.anchor.toStdString());
        insert.exec();
        // reset lets the same prepared statement run again with the next row's bindings.
        insert.reset();
    }
    transaction.commit();
}

std::vector<DocumentationObjectPtr> ReleaseFixtures::referenceTree(const QString& path) {
    SQLite::Database db(QFile::encodeName(path).constData(), SQLite::OPEN_READONLY);
    std::vector<DocumentationObjectPtr> roots;
    // -1 asks GetChildren for the rows that have no parent: the roots.
    SQLite::Statement rootRows = DocumentationDatabase::GetChildren(db, -1);
    while (rootRows.executeStep())
        roots.push_back(referenceNode(db, rootRows, {}));
    return roots;
}

QStringList ReleaseFixtures::describeTree(const std::vector<DocumentationObjectPtr>& roots) {
    QStringList lines;
    walk(roots, [&](const DocumentationObject& node, int depth, bool rightParent) {
        // Content may read the page from the file, so describing a tree reads every page. It
        // throws ReleaseUnreadableError once the file can no longer be read, as the tests show.
        const QByteArray content = node.Content();
        // Only the first 8 hex digits of the page's MD5 are kept, together with its size, so large
        // pages still compare on one short line.
        const QByteArray page =
            QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().left(8);
        // The search reads the words of the pages one level below a root, and of no others;
        // a reference node makes them from its page, a loaded one may read them stored.
        const QByteArray words = depth == 1 ? node.SearchText() : QByteArray();
        const QString text =
            words.isEmpty()
                ? QStringLiteral("none")
                : QString::fromLatin1(
                      QCryptographicHash::hash(words, QCryptographicHash::Md5).toHex().left(8));
        const QString sections = node.TableOfContents
                                     ? QString::fromStdString(node.TableOfContents->dump())
                                     : QStringLiteral("none");
        // Indentation is two spaces per depth. The WRONG PARENT marker is appended only when walk
        // found the ParentRef mismatched.
        lines << QStringLiteral(
                     "%1%2 [id %3, parent %4, page %5 (%6 bytes), text %7, sections %8]%9")
                     .arg(QString(depth * 2, QLatin1Char(' ')), node.Name)
                     .arg(node.ID)
                     .arg(node.Parent)
                     .arg(QString::fromLatin1(page))
                     .arg(content.size())
                     .arg(text, sections,
                          rightParent ? QString() : QStringLiteral(" WRONG PARENT"));
    });
    return lines;
}

QStringList ReleaseFixtures::treeNames(const std::vector<DocumentationObjectPtr>& roots) {
    QStringList lines;
    walk(roots, [&](const DocumentationObject& node, int depth, bool rightParent) {
        lines << QString(depth * 2, QLatin1Char(' ')) + node.Name +
                     (rightParent ? QString() : QStringLiteral(" WRONG PARENT"));
    });
    return lines;
}
