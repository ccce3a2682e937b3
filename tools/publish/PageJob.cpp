/*
 * Converts one page of the documentation folder into a ConvertedPage that waits for its id.
 * convertPage builds a PageJob, whose run reads the file, picks the Markdown or documentation-page
 * converter and gives it rewrites that swap each local link and picture for a pending address.
 * Those rewrites fill mPage.links and mPage.pictures, so the numbers in the pending addresses are
 * positions and picture ids that are settled later. Reports go to messages, which are said, or to
 * details, which are listed.
 */
#include "PageJob.h"

#include "SourceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <variant>

// Gives nothing for an empty address, a bare "#place" or a scheme-relative "//host" address.
// Example: folder "/docs/guide" and "../img/a.png#x" give path "/docs/img/a.png" and fragment "x".
std::optional<LocalReference> localReference(const QString& pageFolder, const QString& target) {
    if (target.isEmpty() || target.startsWith(QLatin1Char('#')) ||
        target.startsWith(QLatin1String("//")))
        return std::nullopt;
    // Most addresses of a documentation folder are plain relative paths: they skip the
    // general reading, which costs more than the rest of a link's handling.
    const bool plain = std::none_of(target.begin(), target.end(), [](QChar c) {
        // A colon may start a scheme, and percent signs, queries, backslashes, spaces, control and
        // non-ASCII characters need URL reading, so any of them sends the address to QUrl.
        return c == QLatin1Char(':') || c == QLatin1Char('%') || c == QLatin1Char('?') ||
               c == QLatin1Char('\\') || c.unicode() <= 0x20 || c.unicode() >= 0x7f;
    });
    if (plain) {
        const qsizetype hash = target.indexOf(QLatin1Char('#'));
        const QString filePart = hash < 0 ? target : target.left(hash);
        if (filePart.isEmpty())
            return std::nullopt;
        // A path beginning with '/' is kept as it stands, and any other is joined to the page's
        // folder; cleanPath folds "." and ".." so the result compares equal with mPath.
        return LocalReference{QDir::cleanPath(filePart.startsWith(QLatin1Char('/'))
                                                  ? filePart
                                                  : pageFolder + QLatin1Char('/') + filePart),
                              hash < 0 ? QString() : target.mid(hash + 1)};
    }
    // An invalid address or one with any scheme ("mailto:", "https:") is not local. The path is
    // decoded, so "a%20b.html" names "a b.html", while the fragment stays encoded; a query is
    // dropped, and an address of only a query gives nothing.
    const QUrl url(target);
    if (!url.isValid() || !url.scheme().isEmpty())
        return std::nullopt;
    const QString filePart = url.path(QUrl::FullyDecoded);
    if (filePart.isEmpty())
        return std::nullopt;
    return LocalReference{QDir::cleanPath(QDir(pageFolder).filePath(filePart)),
                          url.fragment(QUrl::FullyEncoded)};
}

QString realPath(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

namespace {

// Holds one page's conversion: the references it keeps must outlive run, and run moves mPage out,
// so it runs once.
class PageJob {
public:
    // mFolder is derived from mPath, which works because mPath is declared before it.
    PageJob(const QString& root, const SourceFile::Folder& files, const SourcePage& source,
            const PendingAddresses& pending, PictureEmbedder& pictures,
            const FurnitureSurvey* furniture)
        : mRoot(root), mFiles(files), mPending(pending), mPictures(pictures), mFurniture(furniture),
          mPath(QDir::cleanPath(root + QLatin1Char('/') + source.relativePath)),
          mFolder(QFileInfo(mPath).absolutePath()) {
        mPage.source = source;
    }

    // A failure thrown anywhere in the conversion becomes a skip, with taken reset so a
    // half-filled page is not used.
    ConvertedPage run() {
        try {
            convert();
        } catch (const std::exception& failure) {
            mPage.taken = false;
            skip(QStringLiteral("cannot be converted (%1)").arg(QString::fromUtf8(failure.what())));
        }
        return std::move(mPage);
    }

private:
    void skip(const QString& reason) {
        ++mPage.skipped;
        mPage.messages
            << QStringLiteral("Skipped %1: it %2.").arg(mPage.source.relativePath, reason);
    }

    void convert() {
        std::variant<QByteArray, QString> read =
            mFiles.read(mPage.source.relativePath, mPage.source.identity);
        if (const QString* problem = std::get_if<QString>(&read)) {
            skip(*problem);
            return;
        }
        const QByteArray bytes = std::get<QByteArray>(std::move(read));
        if (!looksLikeText(bytes)) {
            skip(QStringLiteral("is not text"));
            return;
        }

        // The link rewrite fills linkOrder while the converter runs, in the order the converter
        // reaches each local link to another file; only a Markdown index page uses it.
        std::vector<LocalReference> linkOrder;
        const PageConverter converter({
            [&](const QString& href) { return linkAddress(href, linkOrder); },
            [this](const QString& src) { return pictureAddress(src, false); },
            [this](const QString& src) { return pictureAddress(src, true); },
            mPending.scheme(),
        });
        const bool markdown = SourceTree::isMarkdownFile(mPage.source.relativePath);
        PageConverter::Page page;
        if (markdown) {
            page = converter.fromMarkdown(bytes);
        } else {
            // The furniture callback captures this job, so it is only called while convert runs.
            // The false argument lets the page's own charset declaration decide its encoding.
            PageConverter::PagePlace place{mPage.source.relativePath, mPage.source.index};
            if (mFurniture)
                place.learnedFurniture = [this](xmlNode* body) {
                    return mFurniture->takeOut(body, mPath, mPage.source.relativePath);
                };
            page = converter.fromDocumentationPage(bytes, false, place);
        }
        // A machinery page is counted and listed, but none of its body, title or contents is
        // copied, and taken stays false.
        if (!page.notDocumentation.isEmpty()) {
            ++mPage.notDocumentation;
            mPage.details << QStringLiteral("Left out %1: it is %2, not documentation.")
                                 .arg(mPage.source.relativePath, page.notDocumentation);
            return;
        }
        if (!page.removed.isEmpty())
            mPage.details << QStringLiteral("Cleaned %1: left out what a release page may not "
                                            "hold: %2.")
                                 .arg(mPage.source.relativePath,
                                      page.removed.join(QLatin1String(", ")));
        for (const QString& bound : page.bounds)
            mPage.messages << QStringLiteral("%1: %2.").arg(mPage.source.relativePath, bound);
        // Example: 1 gives "1 code block is", 3 gives "3 code blocks are".
        if (page.plainCode > 0)
            mPage.details
                << QStringLiteral("%1: %2 too long to colour, shown plain.")
                       .arg(mPage.source.relativePath,
                            page.plainCode == 1
                                ? QStringLiteral("1 code block is")
                                : QStringLiteral("%1 code blocks are").arg(page.plainCode));
        mPage.plainCode = page.plainCode;
        mPage.taken = true;
        mPage.title = page.title;
        mPage.headings = std::move(page.headings);
        mPage.furnitureTakenOut = page.furnitureTakenOut;
        mPage.documentTitle = page.documentTitle;
        mPage.content = std::move(page.content);
        mPage.sections = std::move(page.sections);
        mPage.generator = page.generator;
        mPage.symbols = std::move(page.symbols);
        // A Markdown index lists each link once per occurrence, with no heading and level -1. A
        // documentation page's own contents are resolved against its folder, and entries that are
        // not local are dropped.
        if (markdown) {
            // A Markdown index page orders its folder by its links.
            if (mPage.source.index)
                for (const LocalReference& link : linkOrder)
                    mPage.contents.push_back({link, QString(), -1});
        } else {
            for (const ContentsLink& link : page.contents)
                if (const std::optional<LocalReference> reference =
                        localReference(mFolder, link.href))
                    mPage.contents.push_back({*reference, link.heading, link.level});
        }
    }

    // Links to other files wait for the ids: the address given now is replaced when the
    // release is written, by the page's id or, for a file that is not in the release, by no
    // address at all.
    std::optional<QString> linkAddress(const QString& href, std::vector<LocalReference>& order) {
        const std::optional<LocalReference> reference = localReference(mFolder, href);
        if (!reference)
            return std::nullopt;
        // A link to this same page becomes a bare fragment: "guide.html#setup" written on
        // guide.html becomes "#setup".
        if (reference->path == mPath)
            return QLatin1Char('#') + reference->fragment;
        // The pending address carries the link's position in mPage.links, so link(3) names the
        // fourth entry when settling maps it back to its target.
        order.push_back(*reference);
        mPage.links.push_back({*reference, href});
        return mPending.link(qsizetype(mPage.links.size() - 1));
    }

    std::optional<QString> pictureAddress(const QString& src, bool frame) {
        const std::optional<LocalReference> reference = localReference(mFolder, src);
        if (!reference) {
            // A picture from elsewhere stays as it is; a frame never shows another site.
            if (!frame || src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                return std::nullopt;
            leavePictureOut(src, QStringLiteral("it is not a file of the documentation folder"),
                            false);
            return QString();
        }
        // refer gives the same id to every path that resolves to the same file, so a picture is
        // stored once for the release.
        const PictureEmbedder::Reference picture = mPictures.refer(reference->path);
        if (picture.id < 0) {
            // Where the report goes depends on whether the path, resolved through links, lies
            // under root plus '/'.
            const bool outside = !realPath(reference->path).startsWith(mRoot + QLatin1Char('/'));
            leavePictureOut(src, picture.problem, outside);
            return QString();
        }
        // The id is kept with the address as written; the page carries the pending address until
        // the picture's data goes in.
        mPage.pictures.push_back({picture.id, src});
        return mPending.picture(picture.id);
    }

    void leavePictureOut(const QString& src, const QString& problem, bool outside) {
        ++mPage.picturesLeftOut;
        const QString message = QStringLiteral("%1: the picture \"%2\" is left out: %3.")
                                    .arg(mPage.source.relativePath, src, problem);
        // Anything that leads out of the folder is said, not only listed.
        (outside ? mPage.messages : mPage.details) << message;
    }

    const QString& mRoot;
    const SourceFile::Folder& mFiles;
    const PendingAddresses& mPending;
    PictureEmbedder& mPictures;
    const FurnitureSurvey* mFurniture;
    QString mPath;   // the page's path as found
    QString mFolder; // its folder, which its relative addresses start from
    ConvertedPage mPage;
};

} // namespace

// A fresh PageJob for each call, so no page state carries over from one page to the next.
ConvertedPage convertPage(const QString& root, const SourceFile::Folder& files,
                          const SourcePage& source, const PendingAddresses& pending,
                          PictureEmbedder& pictures, const FurnitureSurvey* furniture) {
    return PageJob(root, files, source, pending, pictures, furniture).run();
}
