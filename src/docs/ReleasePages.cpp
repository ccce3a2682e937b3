#include "ReleasePages.h"

#include "ReleaseFile.h"

#include <QFileInfo>

#include <SQLiteCpp/Transaction.h>

std::shared_ptr<ReleasePages> ReleasePages::open(const QString& path) {
    return std::make_shared<ReleasePages>(path, openRelease(path));
}

ReleasePages::ReleasePages(QString path, SQLite::Database db)
    : mPath(std::move(path)), mDb(std::move(db)) {}

void ReleasePages::setRowIdName(const QByteArray& rowIdName) {
    const std::lock_guard lock(mMutex);
    mLookup = rowIdName.isEmpty() ? Lookup::Id : Lookup::RowId;
    // The name is one of SQLite's own aliases of the rowid, chosen by the loader, or "id".
    mKeyColumn = rowIdName.isEmpty() ? QByteArray("id") : rowIdName;
    mPageQuery.reset();
}

namespace {

constexpr const char* storedTextQuery = "SELECT text FROM pagetext WHERE node = ?";

} // namespace

void ReleasePages::noteFileState() {
    const std::lock_guard lock(mMutex);
    mDataVersion = dataVersion();
    mFileState = fileIdentity(mPath);
    // No table, or one of another shape, stores nothing: the words are then made from the
    // pages.
    try {
        mTextQuery.emplace(mDb, storedTextQuery);
        mStoresTexts = true;
    } catch (const SQLite::Exception&) {
        mTextQuery.reset();
        mStoresTexts = false;
    }
}

qint64 ReleasePages::dataVersion() const {
    // Changes when another connection (or a program writing the file) has changed the database
    // since this connection last read it.
    SQLite::Statement version(mDb, "PRAGMA data_version");
    return version.executeStep() ? version.getColumn(0).getInt64() : -1;
}

std::optional<QByteArray> ReleasePages::find(qint64 key, qint64 bytes) const {
    if (!mPageQuery)
        mPageQuery.emplace(
            mDb, ("SELECT content FROM objects WHERE " + mKeyColumn + " = ?").constData());
    SQLite::Statement& query = *mPageQuery;
    query.reset();
    query.bind(1, static_cast<int64_t>(key));
    std::optional<QByteArray> found;
    // A rowid names one row. Ids may repeat: the row of the length read with the tree is the
    // node's (a release of such ids is malformed, and this keeps its pages apart).
    while (!found && query.executeStep()) {
        const SQLite::Column column = query.getColumn(0);
        const char* text = column.getText(nullptr);
        if (text && column.getBytes() == bytes)
            found = QByteArray(text, column.getBytes());
    }
    query.reset();
    return found;
}

std::optional<QByteArray> ReleasePages::findText(qint64 id) const {
    if (!mTextQuery)
        mTextQuery.emplace(mDb, storedTextQuery);
    SQLite::Statement& query = *mTextQuery;
    query.reset();
    query.bind(1, static_cast<int64_t>(id));
    std::optional<QByteArray> found;
    if (query.executeStep()) {
        const SQLite::Column column = query.getColumn(0);
        if (column.isText())
            found = QByteArray(column.getText(), column.getBytes());
    }
    query.reset();
    return found;
}

template <typename Read> auto ReleasePages::readUnchanged(Read read) const {
    const std::lock_guard lock(mMutex);
    const std::optional<FileIdentity> now = fileIdentity(mPath);
    if (!now)
        throw ReleaseUnreadableError(unreadableMessage(
            QStringLiteral("the file \"%1\" has been removed since it was opened.")
                .arg(QFileInfo(mPath).fileName())));
    if (now != mFileState)
        throwChanged();
    try {
        // The page and the version in one read transaction: the version says whether what the
        // page came from is still what the tree came from.
        SQLite::Transaction transaction(mDb);
        auto found = read();
        if (dataVersion() != mDataVersion)
            throwChanged();
        transaction.commit();
        return found;
    } catch (const SQLite::Exception& failure) {
        throw ReleaseUnreadableError(describeReadFailure(failure));
    }
}

QByteArray ReleasePages::page(qint64 key, qint64 bytes) const {
    std::optional<QByteArray> content = readUnchanged([&] { return find(key, bytes); });
    if (!content)
        throwChanged();
    return std::move(*content);
}

std::optional<QByteArray> ReleasePages::storedText(qint64 id) const {
    if (!mStoresTexts)
        return std::nullopt;
    return readUnchanged([&] { return findText(id); });
}

void ReleasePages::throwChanged() const {
    throw ReleaseUnreadableError(unreadableMessage(
        QStringLiteral("the file \"%1\" has changed since it was opened. Open it again to read it.")
            .arg(QFileInfo(mPath).fileName())));
}
