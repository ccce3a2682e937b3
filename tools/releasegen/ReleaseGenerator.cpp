/*
 * Writes SQLite release databases for testing the viewer. planRows lays out a tree of categories,
 * classes and members, and, as the ReleaseShape asks, adds a parent chain, negative ids, repeated
 * and cyclic parents and a shuffled row order. writeRows composes each row's page only as it
 * inserts that row, then adds the index, stored page texts and statistics when they are asked for.
 * Both run inside writeAtomically, which moves the file to its final path only once it is
 * complete. writeReleaseRows uses the same wrapper to write rows given in full.
 */
#include "ReleaseGenerator.h"

#include "Errors.h"
#include "PageText.h"
#include "StoredPageTexts.h"

#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

// One row to write. Pages are composed when the row is written, so only these small
// records are held in memory, whatever the size of the release.
struct Row {
    qint64 id = 0;
    // An empty parent is written as SQL NULL, making the row a root.
    std::optional<qint64> parent;
    // Points at a string literal, which is why it can be bound without copying.
    const char* kind = "";
    QString name;
    int pageBytes = 0;
    // Whether the page gets the section headings and the row gets the table of contents.
    bool sections = false;
};

// These are the keys of the Valid table of contents, so that sectionAnchor's ids ("Event Handlers"
// gives "event-handlers") match the page's h2 ids.
const QStringList validSections = {QStringLiteral("Overview"), QStringLiteral("Properties"),
                                   QStringLiteral("Event Handlers"), QStringLiteral("Methods")};

std::vector<Row> planRows(const ReleaseShape& shape) {
    std::vector<Row> rows;
    // The extra 16 covers the rows that the negative-id and loop cases add, nine at most.
    rows.reserve(size_t(shape.treeNodeCount() + shape.chainDepth + 16));
    // Ids count up from 1 in depth-first order: with two classes of one member each, category 1 is
    // id 1, class 1.1 is 2, member 1.1.1 is 3 and class 1.2 is 4.
    qint64 nextId = 1;
    for (int category = 1; category <= shape.roots; ++category) {
        const qint64 categoryId = nextId++;
        rows.push_back({categoryId, std::nullopt, "category",
                        QStringLiteral("Category %1").arg(category), shape.rootPageBytes, true});
        for (int cls = 1; cls <= shape.children; ++cls) {
            const qint64 classId = nextId++;
            rows.push_back({classId, categoryId, "class",
                            QStringLiteral("Class %1.%2").arg(category).arg(cls),
                            shape.childPageBytes, true});
            for (int member = 1; member <= shape.grandchildren; ++member)
                rows.push_back(
                    {nextId++, classId, "member",
                     QStringLiteral("Member %1.%2.%3").arg(category).arg(cls).arg(member),
                     shape.grandchildPageBytes, false});
        }
    }
    // Each link's parent is the id just before it, giving one path chainDepth deep whose first
    // link is a root.
    for (int link = 1; link <= shape.chainDepth; ++link) {
        const qint64 id = nextId++;
        rows.push_back({id, link == 1 ? std::nullopt : std::optional<qint64>(id - 1), "chain",
                        QStringLiteral("Chain %1").arg(link), shape.grandchildPageBytes, false});
    }
    // The ids -5 and -7 cannot clash with planned ids, which start at 1. "Negative Member" hangs
    // under category id 1, or is a root when there are no categories.
    if (shape.negativeIds) {
        rows.push_back({-5, std::nullopt, "category", QStringLiteral("Negative Root"),
                        shape.rootPageBytes, false});
        rows.push_back({nextId++, -5, "member", QStringLiteral("Under Negative Root"),
                        shape.grandchildPageBytes, false});
        const std::optional<qint64> firstCategory =
            shape.roots > 0 ? std::optional<qint64>(1) : std::nullopt;
        rows.push_back({-7, firstCategory, "member", QStringLiteral("Negative Member"),
                        shape.grandchildPageBytes, false});
        rows.push_back({nextId++, -7, "member", QStringLiteral("Under Negative Member"),
                        shape.grandchildPageBytes, false});
    }
    if (shape.duplicateLoop) {
        const qint64 start = nextId++;
        const qint64 middle = nextId++;
        rows.push_back({start, std::nullopt, "category", QStringLiteral("Loop Start"),
                        shape.rootPageBytes, false});
        rows.push_back(
            {middle, start, "class", QStringLiteral("Loop Middle"), shape.childPageBytes, false});
        // Repeats the id of "Loop Start" under its own child: parents now go round forever.
        rows.push_back(
            {start, middle, "class", QStringLiteral("Loop Again"), shape.childPageBytes, false});
        const qint64 own = nextId++;
        // A row that names itself as its parent.
        rows.push_back(
            {own, own, "class", QStringLiteral("Own Parent"), shape.childPageBytes, false});
        const qint64 cycleA = nextId++;
        const qint64 cycleB = nextId++;
        rows.push_back(
            {cycleA, cycleB, "class", QStringLiteral("Cycle A"), shape.childPageBytes, false});
        // Two rows that are each other's parent.
        rows.push_back(
            {cycleB, cycleA, "class", QStringLiteral("Cycle B"), shape.childPageBytes, false});
    }
    // Only the order of the rows changes, not their ids; the seeded engine gives the same order
    // for the same shape.
    if (shape.shuffleRows)
        std::shuffle(rows.begin(), rows.end(), std::mt19937_64(shape.seed));
    return rows;
}

// ANALYZE's statistics and a `sqlite_stat4` table with one sample. This build of SQLite may
// not write that table itself, and its name is reserved, so it is made under another name
// and renamed in the schema.
void addStatistics4(SQLite::Database& db) {
    db.exec("ANALYZE");
    db.exec("CREATE TABLE lorebook_stat4 (tbl, idx, neq, nlt, ndlt, sample)");
    db.exec("INSERT INTO lorebook_stat4 VALUES ('objects', 'objects', '1', '0', '0', X'0101')");
    // The schema stays writable only for this one rename of the table into the reserved name.
    db.exec("PRAGMA writable_schema = ON");
    db.exec("UPDATE sqlite_master SET name = 'sqlite_stat4', tbl_name = 'sqlite_stat4', "
            "sql = replace(sql, 'lorebook_stat4', 'sqlite_stat4') "
            "WHERE name = 'lorebook_stat4'");
    db.exec("PRAGMA writable_schema = OFF");
}

void writeRows(const QString& path, const ReleaseShape& shape, const std::vector<Row>& rows,
               GeneratedRelease& written) {
    SQLite::Database db(QFile::encodeName(path).constData(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The file has no journal and is not synced; writeAtomically only publishes a file whose write
    // finished.
    db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // `kind` is a column the viewer does not read; `id` is not the rowid, so the table's
    // order can differ from id order and ids can repeat.
    const std::string table = shape.objectsView ? "objects_rows" : "objects";
    db.exec("CREATE TABLE " + table +
            " (id INTEGER, kind TEXT, name TEXT, content TEXT, parent INTEGER, "
            "tableofcontents TEXT)");
    if (shape.objectsView)
        db.exec("CREATE VIEW objects AS SELECT * FROM objects_rows");
    // All inserts share one commit; the statistics are added after it.
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO " + table +
                                     " (id, kind, name, content, parent, "
                                     "tableofcontents) VALUES (?, ?, ?, ?, ?, ?)");
    // Serialised once and bound for every row that has sections.
    const QByteArray sectionsText = tableOfContentsText(shape.tableOfContents).toUtf8();
    const bool anchored = shape.tableOfContents == ReleaseShape::TableOfContents::Valid;
    for (const Row& row : rows) {
        const QByteArray name = row.name.toUtf8();
        const QByteArray page =
            composePage(row.name, row.sections && anchored ? validSections : QStringList(),
                        row.pageBytes, shape.seed * 1000003u + quint64(row.id) + 0x51ED);
        // Text binds without copying: the strings outlive the statement's step.
        insert.bind(1, static_cast<int64_t>(row.id));
        insert.bindNoCopy(2, row.kind);
        insert.bindNoCopy(3, name.constData());
        insert.bindNoCopy(4, page.constData());
        if (row.parent)
            insert.bind(5, static_cast<int64_t>(*row.parent));
        else
            insert.bind(5);
        // Rows without sections store an empty text rather than NULL.
        if (row.sections)
            insert.bindNoCopy(6, sectionsText.constData());
        else
            insert.bindNoCopy(6, "");
        insert.exec();
        // Resets the statement so that the next row can bind and run it again.
        insert.reset();
        ++written.rows;
        written.contentBytes += page.size();
    }
    // The index is built after the inserts rather than kept up during them.
    if (shape.indexOnParent)
        db.exec("CREATE INDEX objects_parent ON " + table + " (parent)");
    if (shape.storedPageTexts)
        StoredPageTexts::write(db);
    transaction.commit();
    if (shape.statistics4)
        addStatistics4(db);
}

} // namespace

// Valid keeps its keys in insertion order through ordered_json; Invalid is JSON cut off in the
// middle; None gives an empty string.
QString tableOfContentsText(ReleaseShape::TableOfContents kind) {
    switch (kind) {
    case ReleaseShape::TableOfContents::Valid: {
        nlohmann::ordered_json sections = nlohmann::ordered_json::object();
        sections["Overview"] = nlohmann::ordered_json::object();
        sections["Properties"] = {"Padding", "Value"};
        sections["Event Handlers"] = {"Opening", "Pressed", "Released"};
        sections["Methods"] = nlohmann::ordered_json::array();
        return QString::fromStdString(sections.dump());
    }
    case ReleaseShape::TableOfContents::Empty:
        return QStringLiteral("{}");
    case ReleaseShape::TableOfContents::Invalid:
        return QStringLiteral("{\"Overview\": {}, \"Properties\": [");
    case ReleaseShape::TableOfContents::None:
        break;
    }
    return {};
}

namespace {

// Writes through `write` into a side file that takes the final name only when complete.
void writeAtomically(const QString& path, const std::function<void(const QString&)>& write) {
    const QString partial = path + QStringLiteral(".part");
    // Clears a side file left behind by an earlier run.
    QFile::remove(partial);
    try {
        write(partial);
    } catch (const SQLite::Exception& failure) {
        QFile::remove(partial);
        throw DatabaseError(
            QStringLiteral("cannot write %1: %2").arg(partial, QString::fromUtf8(failure.what())));
    }
    // QFile::rename does not overwrite an existing file, so the old release is removed first.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        throw IOError(QStringLiteral("cannot replace %1").arg(path));
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw IOError(QStringLiteral("cannot move %1 to %2").arg(partial, path));
    }
}

} // namespace

GeneratedRelease writeRelease(const QString& path, const ReleaseShape& shape) {
    GeneratedRelease written;
    writeAtomically(
        path, [&](const QString& partial) { writeRows(partial, shape, planRows(shape), written); });
    return written;
}

void writeReleaseRows(const QString& path, const std::vector<ReleaseRow>& rows) {
    writeAtomically(path, [&](const QString& partial) {
        SQLite::Database db(QFile::encodeName(partial).constData(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE objects (id INTEGER, name TEXT, content TEXT, parent INTEGER, "
                "tableofcontents TEXT)");
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO objects VALUES (?, ?, ?, ?, ?)");
        for (const ReleaseRow& row : rows) {
            insert.bind(1, static_cast<int64_t>(row.id));
            // The std::string values are temporaries, so these binds copy the text rather than
            // using bindNoCopy.
            insert.bind(2, row.name.toStdString());
            insert.bind(3, row.content.toStdString());
            if (row.parent)
                insert.bind(4, static_cast<int64_t>(*row.parent));
            else
                insert.bind(4);
            insert.bind(5, row.tableOfContents.toStdString());
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    });
}
