#include "ReleaseImport.h"

#include "Errors.h"
#include "PageConverter.h"
#include "ReleaseWriter.h"
#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// What a page's link or image names, split into the file part and its fragment. Nothing
// when it names another site, a scheme or only a place on the same page.
struct LocalReference {
    QString path;
    QString fragment;
};

std::optional<LocalReference> localReference(const QString& pageFolder, const QString& target) {
    if (target.isEmpty() || target.startsWith(QLatin1Char('#')) ||
        target.startsWith(QLatin1String("//")))
        return std::nullopt;
    const QUrl url(target);
    if (!url.isValid() || !url.scheme().isEmpty())
        return std::nullopt;
    const QString filePart = url.path(QUrl::FullyDecoded);
    if (filePart.isEmpty())
        return std::nullopt;
    return LocalReference{QDir::cleanPath(QDir(pageFolder).filePath(filePart)),
                          url.fragment(QUrl::FullyEncoded)};
}

// The file a reference names with links resolved, or its plain path when it does not exist.
QString realPath(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

class Importer {
public:
    explicit Importer(const QString& folder) : mRoot(QFileInfo(folder).canonicalFilePath()) {}

    ImportReport run(const QString& output) {
        std::vector<SourceEntry> entries = SourceTree::scan(mRoot);
        // Pages that cannot be taken leave the tree before ids are given, so no link and no
        // folder listing points at a node that is not there.
        dropUnreadable(entries);
        SourceTree::assignIds(entries);
        indexIds(entries);
        ReleaseWriter writer(output);
        writeEntries(writer, entries, std::nullopt);
        writer.commit();
        return std::move(mReport);
    }

private:
    // Reads the page and returns it when it can be imported; reports and returns nothing
    // otherwise.
    std::optional<QByteArray> readPage(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            skip(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
            return std::nullopt;
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            skip(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
            return std::nullopt;
        }
        if (!looksLikeText(bytes)) {
            skip(path, QStringLiteral("is not text"));
            return std::nullopt;
        }
        return bytes;
    }

    // Keeps what it reads for the conversion, so each page is read once; a documentation
    // tree is held in memory whole for the time of the import.
    bool readable(const QString& path) {
        std::optional<QByteArray> bytes = readPage(path);
        if (bytes)
            mRead.insert(path, std::move(*bytes));
        return bytes.has_value();
    }

    void dropUnreadable(std::vector<SourceEntry>& entries) {
        std::vector<SourceEntry> kept;
        for (SourceEntry& entry : entries) {
            if (entry.kind == SourceEntry::Kind::Page) {
                if (readable(entry.path))
                    kept.push_back(std::move(entry));
                continue;
            }
            if (!entry.indexPage.isEmpty() && !readable(entry.indexPage))
                entry.indexPage.clear();
            dropUnreadable(entry.children);
            if (!entry.children.empty() || !entry.indexPage.isEmpty())
                kept.push_back(std::move(entry));
        }
        entries = std::move(kept);
    }

    void indexIds(const std::vector<SourceEntry>& entries) {
        for (const SourceEntry& entry : entries) {
            mIds.insert(entry.path, entry.id);
            if (!entry.indexPage.isEmpty())
                mIds.insert(entry.indexPage, entry.id);
            indexIds(entry.children);
        }
    }

    std::optional<QString> linkTarget(const QString& pageFolder, const QString& href) const {
        const std::optional<LocalReference> reference = localReference(pageFolder, href);
        if (!reference)
            return std::nullopt;
        // Page paths are kept with links resolved; most links name them as they are, so the
        // file system is asked only when the plain path is not a page.
        auto found = mIds.constFind(reference->path);
        if (found == mIds.constEnd())
            found = mIds.constFind(realPath(reference->path));
        if (found == mIds.constEnd())
            return std::nullopt;
        QString link = QStringLiteral("lorebook:node/%1").arg(*found);
        if (!reference->fragment.isEmpty())
            link += QLatin1Char('#') + reference->fragment;
        return link;
    }

    // A local picture becomes a data address, so the page shows it without the folder. Only
    // files inside the documentation folder are read: a page cannot pull another file of
    // the machine into a published release.
    std::optional<QString> imageData(const QString& page, const QString& src) {
        const std::optional<LocalReference> reference =
            localReference(QFileInfo(page).absolutePath(), src);
        if (!reference)
            return std::nullopt;
        const QString path = realPath(reference->path);
        if (!QFileInfo(path).isFile() || !path.startsWith(mRoot + QLatin1Char('/'))) {
            mReport.messages << QStringLiteral("%1: the image \"%2\" is not a file inside the "
                                               "documentation folder; its address is kept.")
                                    .arg(relative(page), src);
            return std::nullopt;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            mReport.messages << QStringLiteral("%1: the image \"%2\" cannot be read (%3); its "
                                               "address is kept.")
                                    .arg(relative(page), src, file.errorString());
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        const QString type = mMimeTypes.mimeTypeForFileNameAndData(path, bytes).name();
        return QStringLiteral("data:%1;base64,%2").arg(type, QString::fromLatin1(bytes.toBase64()));
    }

    QString relative(const QString& path) const { return QDir(mRoot).relativeFilePath(path); }

    PageConverter::Page convert(const QString& path) {
        const QByteArray bytes = mRead.take(path);
        const QString folder = QFileInfo(path).absolutePath();
        PageConverter converter({
            [&](const QString& href) { return linkTarget(folder, href); },
            [&](const QString& src) { return imageData(path, src); },
        });
        if (QFileInfo(path).suffix().compare(QLatin1String("md"), Qt::CaseInsensitive) == 0)
            return converter.fromMarkdown(bytes);
        return converter.fromHtml(bytes, false);
    }

    void skip(const QString& path, const QString& reason) {
        ++mReport.skipped;
        mReport.messages << QStringLiteral("Skipped %1: it %2.").arg(relative(path), reason);
    }

    // A folder without an index page gets a page that lists what it holds.
    QByteArray listingPage(const SourceEntry& folder, const QString& title) const {
        QByteArray html = "<h1>" + title.toHtmlEscaped().toUtf8() + "</h1>\n<ul>\n";
        for (const SourceEntry& child : folder.children)
            html += "<li><a href=\"lorebook:node/" + QByteArray::number(child.id) + "\">" +
                    mTitles.value(child.id, child.fallbackTitle).toHtmlEscaped().toUtf8() +
                    "</a></li>\n";
        return html + "</ul>\n";
    }

    void writeEntries(ReleaseWriter& writer, const std::vector<SourceEntry>& entries,
                      std::optional<qint64> parent) {
        for (const SourceEntry& entry : entries) {
            ReleaseWriter::Row row{entry.id, parent, entry.fallbackTitle, {}, {}};
            if (entry.kind == SourceEntry::Kind::Folder) {
                std::optional<PageConverter::Page> index;
                if (!entry.indexPage.isEmpty())
                    index = convert(entry.indexPage);
                // Rows are stored by id, so a folder can follow its pages and list their titles.
                writeEntries(writer, entry.children, entry.id);
                if (index) {
                    if (!index->title.isEmpty())
                        row.name = index->title;
                    row.content = index->content;
                    row.sections = index->sections;
                } else {
                    row.content = listingPage(entry, entry.fallbackTitle);
                }
                writer.add(row);
                mTitles.insert(entry.id, row.name);
                ++mReport.categories;
                continue;
            }
            PageConverter::Page page = convert(entry.path);
            if (!page.title.isEmpty())
                row.name = page.title;
            row.content = std::move(page.content);
            row.sections = std::move(page.sections);
            writer.add(row);
            mTitles.insert(entry.id, row.name);
            ++mReport.pages;
        }
    }

    QString mRoot;
    QHash<QString, qint64> mIds;
    QHash<qint64, QString> mTitles;
    QHash<QString, QByteArray> mRead;
    QMimeDatabase mMimeTypes;
    ImportReport mReport;
};

} // namespace

ImportReport importRelease(const QString& folder, const QString& output) {
    const QFileInfo info(folder);
    if (!info.isDir())
        throw IOError(QStringLiteral("\"%1\" is not a folder.").arg(folder));
    if (!info.isReadable())
        throw IOError(QStringLiteral("the folder \"%1\" cannot be read.").arg(folder));
    return Importer(folder).run(output);
}

QString importSummary(const ImportReport& report) {
    QString text = QStringLiteral("Imported %1 %2 in %3 %4")
                       .arg(report.pages)
                       .arg(report.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                       .arg(report.categories)
                       .arg(report.categories == 1 ? QStringLiteral("category")
                                                   : QStringLiteral("categories"));
    if (report.skipped > 0)
        text += QStringLiteral("; skipped %1 %2")
                    .arg(report.skipped)
                    .arg(report.skipped == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    return text + QLatin1Char('.');
}
