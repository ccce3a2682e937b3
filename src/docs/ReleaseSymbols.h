#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The names a release indexes (functions, classes, options), each with its kind and the place
// it is documented: a node of the release and an element of that node's page. Read from the
// release's optional table `symbols`; a release without it simply has none.
//
// Built for matching millions of names as the reader types: the names are packed into one
// buffer with their offsets, beside a copy folded to lower case at the same offsets and a mask
// of the letters each holds, so a query skips most names after one 64-bit test. Nothing is
// held per name beyond a few fixed-size numbers (bytesBesideText()).
class ReleaseSymbols {
public:
    // A name (or anchor) longer than this is no symbol anyone types: such a row is skipped.
    static constexpr qsizetype MaximumNameBytes = 1024;

    // The symbols of the release file. A file without the table, one whose table lacks a
    // column, or one that cannot be read at all has none (the window says what is wrong with
    // the release itself); a row that cannot be a symbol (no name, a name too long, a node that
    // is no page of the release) is skipped. Never throws.
    static std::shared_ptr<const ReleaseSymbols> read(const QString& path);

    // Adds a symbol; false, and nothing added, for one that cannot be: an empty or overlong
    // name or anchor, or no room left in the store. Texts are UTF-8 in the second form.
    bool add(QStringView name, QStringView kind, qint64 node, QStringView anchor);
    bool add(QByteArrayView name, QByteArrayView kind, qint64 node, QByteArrayView anchor);
    // The name of the node's page, as the rows show it.
    void setPageName(qint64 node, const QString& name);
    // Gives back what the vectors reserved beyond their contents.
    void squeeze();

    qsizetype size() const { return qsizetype(mNodes.size()); }
    bool isEmpty() const { return mNodes.empty(); }

    // The name as UTF-8, and the same bytes with letters folded to lower case (same length, so
    // a position in one is the same character in the other).
    QByteArrayView nameBytes(qsizetype index) const {
        return QByteArrayView(mNames.constData() + mStarts[index], length(index));
    }
    QByteArrayView foldedBytes(qsizetype index) const {
        return QByteArrayView(mFolded.constData() + mStarts[index], length(index));
    }
    // Which letters, digits and other bytes the name holds (lettersOf its folded bytes), and
    // which letters it holds twice or more, four times or more (repeatsOf).
    quint64 letters(qsizetype index) const { return mLetters[index]; }
    quint64 repeats(qsizetype index) const { return mRepeats[index]; }

    QString name(qsizetype index) const;
    QString kind(qsizetype index) const;
    qint64 node(qsizetype index) const { return mNodes[index]; }
    // The element of the page the symbol is documented at; empty: the page's top.
    QString anchor(qsizetype index) const;
    // The name of the page the symbol is on; empty when the release gives none.
    QString pageName(qsizetype index) const { return mPageNames.value(mNodes[index]); }

    // The bytes of the names (both copies), and of everything else held.
    std::size_t textBytes() const;
    std::size_t bytesBesideText() const;

    // One bit for each of a-z and 0-9 in `folded`, and one for any byte of another script;
    // punctuation sets none. A name can match a query only when it holds all of the query's.
    static quint64 lettersOf(QByteArrayView folded);
    // For each of a-z, one bit when `folded` holds it at least twice (bits 0-25) and one when
    // at least four times (bits 32-57): a query that repeats a letter skips names that do not.
    static quint64 repeatsOf(QByteArrayView folded);
    // Folds a name to lower case for matching, keeping its length in UTF-8: a letter whose
    // lower case is written with another number of bytes stays as it is.
    static QByteArray folded(QStringView text);
    static QByteArray folded(QByteArrayView utf8);

private:
    qsizetype length(qsizetype index) const {
        return qsizetype(mStarts[index + 1] - mStarts[index]);
    }

    // The kind's index in mKinds; the top bit of an entry says the anchor is the name itself,
    // as it is for most indexed names, so it need not be held twice.
    static constexpr quint16 AnchorIsName = 0x8000;

    QByteArray mNames;
    QByteArray mFolded;
    std::vector<quint32> mStarts{0};
    std::vector<quint64> mLetters;
    std::vector<quint64> mRepeats;
    std::vector<qint64> mNodes;
    std::vector<quint16> mKinds;
    QStringList mKindNames;
    QHash<QByteArray, quint16> mKindIndex;
    QByteArray mAnchors;
    std::vector<quint32> mAnchorStarts{0};
    QHash<qint64, QString> mPageNames;
};
