#include "ReleaseSymbols.h"

#include "ReleaseFile.h"

#include <QLoggingCategory>

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <array>
#include <limits>

Q_LOGGING_CATEGORY(lcSymbols, "lorebook.symbols")

namespace {

// The offsets are 32-bit: a store never grows past them, whatever a file holds.
constexpr qsizetype MaximumStoreBytes = std::numeric_limits<quint32>::max() - 1;

bool isAscii(QByteArrayView bytes) {
    for (char byte : bytes)
        if (uchar(byte) >= 0x80)
            return false;
    return true;
}

// The text of a column that holds text; nothing for a number, a blob or NULL.
std::optional<QString> textOf(const SQLite::Column& column) {
    if (column.getType() != SQLITE_TEXT)
        return std::nullopt;
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// The same as UTF-8, as SQLite holds it; valid while the row is.
std::optional<QByteArrayView> bytesOf(const SQLite::Column& column) {
    if (column.getType() != SQLITE_TEXT)
        return std::nullopt;
    return QByteArrayView(column.getText(), column.getBytes());
}

// The names of the pages the symbols lead to, by node; nothing when the table `objects` does
// not answer plainly (the loader copes with stranger ones, and the rows then go without).
std::optional<QHash<qint64, QString>> pageNames(SQLite::Database& release) {
    try {
        SQLite::Statement pages(release, "SELECT id, name FROM objects");
        QHash<qint64, QString> names;
        while (pages.executeStep()) {
            const SQLite::Column id = pages.getColumn(0);
            if (id.getType() != SQLITE_INTEGER)
                continue;
            // The first row of an id is the page the tree shows for it.
            if (!names.contains(id.getInt64()))
                names.insert(id.getInt64(), textOf(pages.getColumn(1)).value_or(QString()));
        }
        return names;
    } catch (const SQLite::Exception& failure) {
        qCWarning(lcSymbols, "the pages of the symbols cannot be named: %s", failure.what());
        return std::nullopt;
    }
}

void readSymbols(SQLite::Database& release, ReleaseSymbols& symbols) {
    {
        SQLite::Statement table(release, "SELECT 1 FROM sqlite_master WHERE type IN ('table', "
                                         "'view') AND name = 'symbols' COLLATE NOCASE");
        if (!table.executeStep())
            return; // a release from before the names were indexed
    }
    const std::optional<QHash<qint64, QString>> pages = pageNames(release);
    SQLite::Statement rows(release, "SELECT name, kind, node, anchor FROM symbols");
    qsizetype skipped = 0;
    while (rows.executeStep()) {
        const std::optional<QByteArrayView> name = bytesOf(rows.getColumn(0));
        const SQLite::Column node = rows.getColumn(2);
        const SQLite::Column anchor = rows.getColumn(3);
        const bool fits = name && node.getType() == SQLITE_INTEGER &&
                          (anchor.getType() == SQLITE_TEXT || anchor.isNull()) &&
                          (!pages || pages->contains(node.getInt64()));
        if (!fits || !symbols.add(*name, bytesOf(rows.getColumn(1)).value_or(QByteArrayView()),
                                  node.getInt64(), bytesOf(anchor).value_or(QByteArrayView()))) {
            ++skipped;
            continue;
        }
        if (pages)
            symbols.setPageName(node.getInt64(), pages->value(node.getInt64()));
    }
    if (skipped > 0)
        qCInfo(lcSymbols, "%lld rows of the symbols table are no symbols and were skipped",
               qlonglong(skipped));
}

} // namespace

std::shared_ptr<const ReleaseSymbols> ReleaseSymbols::read(const QString& path) {
    auto symbols = std::make_shared<ReleaseSymbols>();
    try {
        SQLite::Database release = openRelease(path);
        readSymbols(release, *symbols);
    } catch (const ReleaseUnreadableError& unreadable) {
        qCWarning(lcSymbols, "%s", qUtf8Printable(unreadable.message()));
    } catch (const SQLite::Exception& failure) {
        // A table without the columns, or a file damaged part of the way: what was read
        // before the fault stays, the rest is left out.
        qCWarning(lcSymbols, "the symbols of %s cannot be read further: %s", qUtf8Printable(path),
                  failure.what());
    } catch (const std::bad_alloc&) {
        qCWarning(lcSymbols, "the symbols of %s do not fit in memory", qUtf8Printable(path));
        symbols = std::make_shared<ReleaseSymbols>();
    }
    symbols->squeeze();
    return symbols;
}

QByteArray ReleaseSymbols::folded(QStringView text) {
    QByteArray bytes = text.toUtf8();
    if (isAscii(bytes))
        return bytes.toLower();
    // Letter by letter, so that one letter whose lower case is longer or shorter does not move
    // the others.
    QByteArray folded;
    folded.reserve(bytes.size());
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype width = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QStringView letter = text.mid(at, width);
        const QByteArray original = letter.toUtf8();
        const QByteArray lower = letter.toString().toLower().toUtf8();
        folded.append(lower.size() == original.size() ? lower : original);
        at += width;
    }
    return folded;
}

QByteArray ReleaseSymbols::folded(QByteArrayView utf8) {
    if (isAscii(utf8))
        return utf8.toByteArray().toLower();
    return folded(QString::fromUtf8(utf8));
}

quint64 ReleaseSymbols::repeatsOf(QByteArrayView folded) {
    std::array<quint8, 26> counts{};
    for (char byte : folded) {
        const uchar c = uchar(byte);
        if (c >= 'a' && c <= 'z' && counts[c - 'a'] < 4)
            ++counts[c - 'a'];
    }
    quint64 mask = 0;
    for (int letter = 0; letter < 26; ++letter) {
        if (counts[std::size_t(letter)] >= 2)
            mask |= quint64(1) << letter;
        if (counts[std::size_t(letter)] >= 4)
            mask |= quint64(1) << (32 + letter);
    }
    return mask;
}

quint64 ReleaseSymbols::lettersOf(QByteArrayView folded) {
    quint64 mask = 0;
    for (char byte : folded) {
        const uchar c = uchar(byte);
        if (c >= 'a' && c <= 'z')
            mask |= quint64(1) << (c - 'a');
        else if (c >= '0' && c <= '9')
            mask |= quint64(1) << (26 + c - '0');
        else if (c >= 'A' && c <= 'Z')
            mask |= quint64(1) << (c - 'A');
        else if (c >= 0x80)
            mask |= quint64(1) << 36;
    }
    return mask;
}

bool ReleaseSymbols::add(QStringView name, QStringView kind, qint64 node, QStringView anchor) {
    return add(QByteArrayView(name.toUtf8()), QByteArrayView(kind.toUtf8()), node,
               QByteArrayView(anchor.toUtf8()));
}

bool ReleaseSymbols::add(QByteArrayView name, QByteArrayView kind, qint64 node,
                         QByteArrayView anchor) {
    if (name.isEmpty() || name.size() > MaximumNameBytes || anchor.size() > MaximumNameBytes ||
        mNames.size() + name.size() > MaximumStoreBytes ||
        mAnchors.size() + anchor.size() > MaximumStoreBytes)
        return false;
    QByteArray foldedName = folded(name);
    if (foldedName.size() != name.size())
        foldedName = name.toByteArray(); // text that is not UTF-8: matched as it is

    const QByteArray kindBytes = kind.toByteArray();
    quint16 kindIndex = mKindIndex.value(kindBytes, AnchorIsName);
    if (kindIndex == AnchorIsName) {
        // Releases use a handful of kinds; past a great many, further ones go unnamed.
        kindIndex = mKindNames.size() < AnchorIsName - 1 ? quint16(mKindNames.size()) : 0;
        if (kindIndex == mKindNames.size()) {
            mKindNames.append(QString::fromUtf8(kind));
            mKindIndex.insert(kindBytes, kindIndex);
        }
    }
    const bool anchorIsName = anchor == name;
    mNames.append(name);
    mFolded.append(foldedName);
    mStarts.push_back(quint32(mNames.size()));
    mLetters.push_back(lettersOf(foldedName));
    mRepeats.push_back(repeatsOf(foldedName));
    mNodes.push_back(node);
    mKinds.push_back(quint16(kindIndex | (anchorIsName ? AnchorIsName : 0)));
    if (!anchorIsName)
        mAnchors.append(anchor);
    mAnchorStarts.push_back(quint32(mAnchors.size()));
    return true;
}

void ReleaseSymbols::setPageName(qint64 node, const QString& name) {
    if (!mPageNames.contains(node))
        mPageNames.insert(node, name);
}

void ReleaseSymbols::squeeze() {
    mNames.squeeze();
    mFolded.squeeze();
    mAnchors.squeeze();
    mStarts.shrink_to_fit();
    mLetters.shrink_to_fit();
    mRepeats.shrink_to_fit();
    mNodes.shrink_to_fit();
    mKinds.shrink_to_fit();
    mAnchorStarts.shrink_to_fit();
    mPageNames.squeeze();
}

QString ReleaseSymbols::name(qsizetype index) const {
    const QByteArrayView bytes = nameBytes(index);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QString ReleaseSymbols::kind(qsizetype index) const {
    return mKindNames.value(mKinds[index] & ~AnchorIsName);
}

QString ReleaseSymbols::anchor(qsizetype index) const {
    if (mKinds[index] & AnchorIsName)
        return name(index);
    return QString::fromUtf8(mAnchors.constData() + mAnchorStarts[index],
                             qsizetype(mAnchorStarts[index + 1] - mAnchorStarts[index]));
}

std::size_t ReleaseSymbols::textBytes() const {
    return std::size_t(mNames.capacity() + mFolded.capacity());
}

std::size_t ReleaseSymbols::bytesBesideText() const {
    std::size_t bytes =
        sizeof(*this) + std::size_t(mAnchors.capacity()) + mStarts.capacity() * sizeof(quint32) +
        mLetters.capacity() * sizeof(quint64) + mRepeats.capacity() * sizeof(quint64) +
        mNodes.capacity() * sizeof(qint64) + mKinds.capacity() * sizeof(quint16) +
        mAnchorStarts.capacity() * sizeof(quint32);
    for (const QString& kind : mKindNames)
        bytes += sizeof(QString) + std::size_t(kind.capacity()) * sizeof(QChar);
    // A hash node holds the key, the string and a little of the table's own.
    for (auto page = mPageNames.cbegin(); page != mPageNames.cend(); ++page)
        bytes += sizeof(qint64) + sizeof(QString) + 16 +
                 std::size_t(page.value().capacity()) * sizeof(QChar);
    return bytes;
}
