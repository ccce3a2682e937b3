/*
 * Walks the documentation folder depth first and builds a SourceScan. Scanner::readFolder lists
 * each folder, sorts the names with listsBefore, and then handles each entry in turn: it recurses
 * into a sub-folder where that folder stands, records a page, or adds a reason to skipped or
 * leftOut. Links are resolved only to be judged: one leading outside the root is skipped, and one
 * staying inside is left out, because its target is read where it lies. After a folder's entries,
 * it fills in each Markdown page's other forms and settles which page is the folder's index. The
 * SourceTree functions classify names by their suffix after any ".gz" and turn order prefixes into
 * sorting and titles.
 */
#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

#include <dirent.h>

namespace {

const QRegularExpression& orderPrefix() {
    // Digits, then one or more of "-", "_", "." or a space. For "02-first-steps", the capture is
    // "02" and the match is 3 characters long.
    static const QRegularExpression prefix(QStringLiteral("^(\\d+)[-_. ]+"));
    return prefix;
}

std::optional<qulonglong> orderNumber(const QString& name) {
    const QRegularExpressionMatch match = orderPrefix().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // toULongLong fails on overflow, so a prefix with too many digits gives nothing, and the name
    // sorts as if it had no number.
    const qulonglong number = match.captured(1).toULongLong(&ok);
    return ok ? std::optional<qulonglong>(number) : std::nullopt;
}

// The name without ".gz".
QString uncompressedName(const QString& fileName) {
    // isCompressed ignores case, so ".GZ" is chopped as well.
    return SourceTree::isCompressed(fileName) ? fileName.chopped(3) : fileName;
}

QString pageSuffix(const QString& fileName) {
    // The last suffix after any ".gz", lowercased: "page.HTML.gz" gives "html".
    return QFileInfo(uncompressedName(fileName)).suffix().toLower();
}

// The page's name without its extension: "index.html.gz" and "index.md" both give "index".
QString pageStem(const QString& fileName) {
    // completeBaseName drops only the last suffix: "a.b.md" gives "a.b".
    return QFileInfo(uncompressedName(fileName)).completeBaseName();
}

bool isIndexPage(const QString& fileName) {
    // Letter case is ignored here, so "Index.html" is marked too. readFolder later narrows the
    // mark when a lowercase "index" page sits beside it.
    return pageStem(fileName).compare(QLatin1String("index"), Qt::CaseInsensitive) == 0;
}

class Scanner {
public:
    // The root is canonical, so isInside compares canonical paths with canonical paths.
    explicit Scanner(const QString& root) : mRoot(QFileInfo(root).canonicalFilePath()) {
        mSeenFolders.insert(mRoot);
    }

    SourceScan run() {
        readFolder(mRoot, QString());
        return std::move(mScan);
    }

private:
    bool isInside(const QString& canonical) const {
        // Appending "/" keeps "/docs-old" from counting as inside "/docs".
        return canonical == mRoot || canonical.startsWith(mRoot + QLatin1Char('/'));
    }

    static QString joined(const QString& folder, const QString& name) {
        // Entries at the top have no leading "/".
        return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    }

    // Names that are not UTF-8 are not listed by the toolkit at all: the folder is read again
    // byte by byte to find them, so they are reported rather than lost in silence.
    void reportUndecodableNames(const QString& folder, const QString& relativeFolder) {
        // If the folder cannot be opened, nothing is reported for it here.
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            // A fresh stateless decoder for each name, so an error in one name does not carry into
            // the next.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString shown = decoder(name);
            if (decoder.hasError())
                mScan.skipped << QStringLiteral("%1: the name is not valid UTF-8; rename it to "
                                                "import it.")
                                     .arg(joined(relativeFolder, shown));
        }
        ::closedir(dir);
    }

    void readFolder(const QString& folder, const QString& relativeFolder) {
        reportUndecodableNames(folder, relativeFolder);
        QDir dir(folder);
        // Hidden and System are included so that hidden entries and links to nothing are listed
        // and then judged below.
        QStringList names = dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot |
                                          QDir::Hidden | QDir::System | QDir::Readable);
        // Pages are pushed in this order, which gives the order of SourceScan::pages.
        std::sort(names.begin(), names.end(), SourceTree::listsBefore);
        const QSet<QString> markdownStems = stemsOfMarkdownPages(dir, names);
        // Pages of sub-folders are also appended after this index, so the index alone does not
        // mark this folder's pages.
        const size_t firstPage = mScan.pages.size();
        QHash<QString, QStringList> otherForms;
        for (const QString& name : names) {
            const QString relative = joined(relativeFolder, name);
            const QFileInfo info(dir.filePath(name));
            const bool pageName = SourceTree::isPageFile(name);
            // isDir follows links, so a link to a folder is handled in this branch.
            if (info.isDir()) {
                // The machinery test comes before the link tests, so a link named "_static" is
                // left out as machinery.
                if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('_'))) {
                    ++mScan.machineryFolders;
                    mScan.leftOut << QStringLiteral("%1/: a folder of the generator's or the "
                                                    "tools' own files holds no pages.")
                                         .arg(relative);
                    continue;
                }
                const QString path = info.canonicalFilePath();
                if (!isInside(path)) {
                    mScan.skipped << QStringLiteral("%1/: it is a link that leads outside the "
                                                    "documentation folder.")
                                         .arg(relative);
                    continue;
                }
                if (info.isSymLink()) {
                    mScan.leftOut << QStringLiteral("%1/: it is a link to %2/, which is read "
                                                    "where it lies.")
                                         .arg(relative, QDir(mRoot).relativeFilePath(path));
                    continue;
                }
                // A canonical folder already read is not read again.
                if (mSeenFolders.contains(path))
                    continue;
                mSeenFolders.insert(path);
                readFolder(path, relative);
                continue;
            }
            // Counts every entry that is not a folder, pages or not, including those skipped
            // below.
            mScan.bytes += info.size();
            if (!pageName)
                continue;
            if (name.startsWith(QLatin1Char('.'))) {
                mScan.skipped << QStringLiteral("%1: a hidden file is not taken.").arg(relative);
                continue;
            }
            const QString path = info.canonicalFilePath();
            // canonicalFilePath is empty when a link leads to nothing.
            if (path.isEmpty()) {
                mScan.skipped << QStringLiteral("%1: it is a link to nothing.").arg(relative);
                continue;
            }
            if (!isInside(path)) {
                mScan.skipped << QStringLiteral("%1: it is a link that leads outside the "
                                                "documentation folder.")
                                     .arg(relative);
                continue;
            }
            // isFile follows links. A pipe or device with a page's suffix is dropped without a
            // reason.
            if (!info.isFile())
                continue;
            if (info.isSymLink()) {
                mScan.leftOut << QStringLiteral("%1: it is a link to %2, which is read where it "
                                                "lies.")
                                     .arg(relative, QDir(mRoot).relativeFilePath(path));
                continue;
            }
            // With "guide.md" beside it, "guide.html" is left out and recorded under the stem
            // "guide". Markdown stems come only from regular files.
            if (!SourceTree::isMarkdownFile(name) && markdownStems.contains(pageStem(name))) {
                ++mScan.otherForms;
                mScan.leftOut << QStringLiteral("%1: it is the page of the Markdown beside it, "
                                                "which is taken.")
                                     .arg(relative);
                otherForms[pageStem(name)] << relative;
                continue;
            }
            // The entry is no link here, so identityOf gives this file's own device and inode,
            // which Folder::read later compares.
            mScan.pages.push_back({path,
                                   relative,
                                   relativeFolder,
                                   isIndexPage(name),
                                   {},
                                   SourceFile::identityOf(info.filePath())});
        }
        // Pages of sub-folders were added meanwhile; those of this folder have its path.
        const auto ownPages = [&] {
            // Sub-folder pages also lie past firstPage; comparing the folder field keeps only this
            // folder's pages.
            std::vector<SourcePage*> own;
            for (size_t i = firstPage; i < mScan.pages.size(); ++i)
                if (mScan.pages[i].folder == relativeFolder)
                    own.push_back(&mScan.pages[i]);
            return own;
        }();
        // This runs after the loop because "guide.html" sorts before "guide.md", so the HTML is
        // met before its Markdown page exists.
        for (SourcePage* page : ownPages)
            if (SourceTree::isMarkdownFile(page->relativePath))
                page->otherForms = otherForms.value(pageStem(page->relativePath));
        // "index.html" is the folder's page, as a web server serves it; a page named so in
        // other letters beside it (Texinfo's general index, "Index.html") is one like any other.
        const auto lowerCaseIndex = [](const SourcePage* page) {
            // An exact lowercase stem: "index.html" qualifies, "Index.html" does not.
            return page->index && pageStem(page->relativePath) == QLatin1String("index");
        };
        // Marks are narrowed only when a lowercase index exists. With "index.html" and
        // "Index.html", only the first stays the index; a lone "INDEX.md" keeps its mark.
        if (std::any_of(ownPages.begin(), ownPages.end(), lowerCaseIndex))
            for (SourcePage* page : ownPages)
                page->index = lowerCaseIndex(page);
    }

    // A folder that holds a page both as Markdown and as HTML (the HTML made from it) takes
    // the Markdown, its source.
    static QSet<QString> stemsOfMarkdownPages(const QDir& dir, const QStringList& names) {
        QSet<QString> stems;
        for (const QString& name : names)
            if (SourceTree::isMarkdownFile(name) && QFileInfo(dir.filePath(name)).isFile())
                stems.insert(pageStem(name));
        return stems;
    }

    QString mRoot;
    QSet<QString> mSeenFolders;
    SourceScan mScan;
};

} // namespace

namespace SourceTree {

bool isPageFile(const QString& fileName) {
    const QString suffix = pageSuffix(fileName);
    // Judged after any ".gz": "a.html.gz" and "b.HTM" are pages.
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm") ||
           suffix == QLatin1String("md");
}

bool isMarkdownFile(const QString& fileName) {
    return pageSuffix(fileName) == QLatin1String("md");
}

bool isCompressed(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
}

QString titleFromFileName(const QString& fileName, bool isFolder) {
    // A folder keeps its whole name, so "v1.2" does not lose ".2"; a page drops its extension.
    QString title = isFolder ? fileName : pageStem(fileName);
    const QRegularExpressionMatch match = orderPrefix().match(title);
    // The prefix is removed only when something would remain: "01-" stays "01-".
    if (match.hasMatch() && match.capturedLength() < title.size())
        title.remove(0, match.capturedLength());
    return title;
}

QString readableFolderName(const QString& folderName) {
    QString name = titleFromFileName(folderName, true);
    // Names with a space or a capital are returned after prefix removal but otherwise unchanged.
    if (name.contains(QLatin1Char(' ')) || name != name.toLower())
        return name;
    static const QRegularExpression joiners(QStringLiteral("[_-]+"));
    // "prop_tgt" becomes "prop tgt" and then "Prop tgt". trimmed drops the spaces left by "_x_".
    name = name.replace(joiners, QStringLiteral(" ")).trimmed();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    // A name made only of joiners, such as "__", becomes empty, so the original name is returned.
    return name.isEmpty() ? folderName : name;
}

bool listsBefore(const QString& left, const QString& right) {
    const std::optional<qulonglong> leftNumber = orderNumber(left);
    const std::optional<qulonglong> rightNumber = orderNumber(right);
    // Numbered names come before unnumbered ones.
    if (leftNumber.has_value() != rightNumber.has_value())
        return leftNumber.has_value();
    // The comparison is by value, so "2-b" comes before "10-a".
    if (leftNumber && *leftNumber != *rightNumber)
        return *leftNumber < *rightNumber;
    const int folded = left.compare(right, Qt::CaseInsensitive);
    // The exact comparison breaks case-only ties to keep the order strict: "Readme" comes before
    // "readme".
    return folded != 0 ? folded < 0 : left < right;
}

SourceScan scan(const QString& root) {
    return Scanner(root).run();
}

} // namespace SourceTree
