#pragma once

#include "FileIdentity.h"
#include "PageSource.h"

#include <QByteArray>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <mutex>
#include <optional>

// The pages of one open release, read when they are shown rather than held: they are most of a
// release's size, and a reader sees a few of them. The read-only connection the tree was read
// through stays open for as long as any node of the tree lives, and each page is one lookup.
//
// Before every page it makes sure the file is still the one the tree came from. A file removed,
// replaced or written to since gives ReleaseUnreadableError with words for the user, never
// another page or a crash.
class ReleasePages : public PageSource {
public:
    // How a node names its row.
    enum class Lookup {
        // By the row's rowid, read with the row: one seek, whatever the table's indexes.
        RowId,
        // By the node's id, for tables without a rowid (views, WITHOUT ROWID tables).
        Id,
    };

    // Opens the release read-only (openRelease). Throws ReleaseUnreadableError.
    static std::shared_ptr<ReleasePages> open(const QString& path);

    ReleasePages(QString path, SQLite::Database db);

    // For the loader while it reads the tree; pages are not asked for until it has.
    SQLite::Database& database() { return mDb; }
    // The loader chooses how rows are named, before it reads them: by the column `rowIdName`
    // (an alias of the rowid that no column of the table hides), or by id when it is empty.
    void setRowIdName(const QByteArray& rowIdName);
    Lookup lookup() const { return mLookup; }
    // Remembers the state of the file, inside the read transaction the tree is read in, so
    // that every later page is checked against it, and whether the release stores the words
    // of its pages (the table `pagetext`).
    void noteFileState();

    QByteArray page(qint64 key, qint64 bytes) const override;
    // From the table `pagetext` (node INTEGER PRIMARY KEY, text TEXT) when the release has one
    // of that shape; a row missing, or whose text is no text, gives nothing.
    std::optional<QByteArray> storedText(qint64 id) const override;

private:
    qint64 dataVersion() const;
    std::optional<QByteArray> find(qint64 key, qint64 bytes) const;
    std::optional<QByteArray> findText(qint64 id) const;
    // Runs `read` on the file the tree came from, in one read transaction, after checking it
    // is still that file. Throws ReleaseUnreadableError when it is not, or reading fails.
    template <typename Read> auto readUnchanged(Read read) const;
    [[noreturn]] void throwChanged() const;

    const QString mPath;
    mutable std::mutex mMutex;
    mutable SQLite::Database mDb;
    Lookup mLookup = Lookup::Id;
    QByteArray mKeyColumn = "id";
    mutable std::optional<SQLite::Statement> mPageQuery;
    bool mStoresTexts = false;
    mutable std::optional<SQLite::Statement> mTextQuery;
    std::optional<FileIdentity> mFileState;
    qint64 mDataVersion = -1;
};
