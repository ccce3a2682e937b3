/*
 * Turns a documentation folder, or a Devhelp book that names one, into a release database.
 * importRelease follows a book file to the folder it documents and runs an Importer, whose run
 * fixes the order: scan the folder, convert every page in parallel, index the pages by path, drop
 * empty Doxygen orphans and index again, shape the kept pages into a tree, name and number its
 * nodes, then write symbols and nodes through ReleaseWriter. Pages are known by their index in
 * mPages and the tree by positions in the kept list and by node address. The maps between these
 * are filled in that order and read by the later steps.
 */
#include "ReleaseImport.h"

#include "ContentStyle.h"
#include "Errors.h"
#include "OutlineShape.h"
#include "PageJob.h"
#include "PageNames.h"
#include "ParallelWork.h"
#include "PendingAddresses.h"
#include "PictureEmbedder.h"
#include "ReleaseWriter.h"
#include "SiteSurvey.h"
#include "SourceTree.h"
#include "TreeShape.h"
#include "symbols/BookChapters.h"
#include "symbols/DevhelpBook.h"
#include "symbols/IndexSymbols.h"
#include "symbols/TreeIndexes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <libxml/parser.h>

#include <algorithm>
#include <optional>
#include <variant>

namespace {

// Pictures may take twice the documentation folder's size, and at least this much.
constexpr qint64 MinPictureBudget = 64 * 1024 * 1024;

// Whether the fragment has words beyond its title: markup and white space do not count.
bool hasTextBeyond(const QByteArray& html, const QString& title) {
    // Counts the UTF-8 bytes outside tags that are not white space and compares them with the
    // title's bytes less its spaces. For the title "Foo bar" (6 bytes), the fragment "<h1>Foo
    // bar</h1>" counts 6 and returns false; only a 23rd byte would return true.
    const QByteArray titleBytes = title.toUtf8();
    const qsizetype titleLetters = titleBytes.size() - titleBytes.count(' ');
    qsizetype letters = 0;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag && c != ' ' && c != '\n' && c != '\t' && c != '\r' &&
                 ++letters > titleLetters + 16)
            return true;
    }
    return false;
}

// Picks the word by the count, so 1 gives "1 page", while 0 and 2 give "0 pages" and "2 pages".
QString counted(int count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

class Importer {
public:
    // mRoot must be declared before mFiles, which is built from it. canonicalFilePath resolves
    // links and gives an empty text for a folder that does not exist.
    Importer(const QString& folder, const ImportOptions& options)
        : mRoot(QFileInfo(folder).canonicalFilePath()), mFiles(mRoot), mOptions(options) {}

    ImportReport run(const QString& output, const std::function<void()>& afterScan) {
        SourceScan scan = SourceTree::scan(mRoot);
        if (afterScan)
            afterScan();
        // A book given in the options replaces the books the tree's indexes list, and only in that
        // case are the pages outside that book dropped.
        mIndexFiles = TreeIndexes::find(mRoot, mOptions.devhelpBookFolders);
        if (!mOptions.book.isEmpty())
            mIndexFiles.devhelpBooks = QStringList{mOptions.book};
        BookChapters books = BookChapterReader::read(mIndexFiles.devhelpBooks, mRoot, mFiles);
        mReport.messages += books.problems;
        if (!mOptions.book.isEmpty())
            keepBookPages(scan, books);
        for (const QString& skipped : scan.skipped)
            mReport.messages << QStringLiteral("Skipped ") + skipped;
        mReport.skipped += int(scan.skipped.size());
        for (const QString& leftOut : scan.leftOut)
            mReport.details << QStringLiteral("Left out ") + leftOut;
        mReport.machineryFolders = scan.machineryFolders;
        mReport.otherForms = scan.otherForms;

        // The bound is known only after the scan: a 10 MiB folder gets the 64 MiB floor, and a 100
        // MiB folder gets 200 MiB.
        mPictures.emplace(mRoot, mFiles, std::max(MinPictureBudget, 2 * scan.bytes));
        xmlInitParser(); // once, before threads use the parser
        const FurnitureSurvey furniture = SiteSurvey::furniture(mRoot, mFiles, scan.pages);
        convertAll(scan.pages, furniture);
        reportFurniture(furniture);

        // Indexed once so orphans can be found by following links, then again so the pages just
        // left out no longer answer pageOf and links to them are settled as text.
        indexPaths();
        leaveOutEmptyOrphans();
        indexPaths();

        // kept maps a position in the tree's input to an index in mPages; every Node.page below is
        // such a position.
        std::vector<int> kept;
        for (int i = 0; i < int(mPages.size()); ++i)
            if (mPages[i].taken)
                kept.push_back(i);
        std::vector<TreeShape::Page> input = shapeInput(kept);
        std::vector<TreeShape::OutlineEntry> outline = outlineOf(books.chapters, kept);
        // Without usable chapters, bookOutline may still derive an outline from the pages; only
        // with no outline at all are pages shaped by their folders.
        if (outline.empty())
            outline = TreeShape::bookOutline(input);
        const QString folderName = SourceTree::readableFolderName(QFileInfo(mRoot).fileName());
        std::vector<TreeShape::Node> roots;
        if (outline.empty()) {
            roots = TreeShape::shape(input, folderName);
        } else {
            addLinks(input, kept);
            roots = TreeShape::shapeByOutline(input, outline, folderName);
        }
        nameNodes(kept);
        // Ids are handed out depth first from 1: roots A (with child B) and C get 1, 2 and 3.
        qint64 nextId = 1;
        assignIds(roots, kept, nextId);

        ReleaseWriter writer(output);
        // Symbols go first because they check anchors against page content, which writeNode clears
        // once a page is written.
        writeSymbols(writer);
        for (const TreeShape::Node& root : roots)
            writeNode(writer, root, kept, std::nullopt);
        writer.commit();
        mReport.categories = int(roots.size());
        if (mPictures->budgetReached())
            mReport.messages << QStringLiteral(
                                    "The release's pictures reached their bound of %1 (twice "
                                    "the documentation folder); the pictures past it are left "
                                    "out.")
                                    .arg(QLocale::c().formattedDataSize(mPictures->budget(), 0));
        return std::move(mReport);
    }

private:
    // Pages are read and converted on every core: each is a document of its own. Their
    // reports are gathered in the folder's order afterwards, so they read the same each run.
    void convertAll(const std::vector<SourcePage>& sources, const FurnitureSurvey& furniture) {
        // Each task writes only its own slot, so no two tasks write the same element; mPending and
        // the embedder are the state the tasks share.
        std::vector<ConvertedPage> converted(sources.size());
        onEveryCore(sources.size(), [&](size_t i) {
            converted[i] = convertPage(mRoot, mFiles, sources[i], mPending, *mPictures, &furniture);
        });

        for (ConvertedPage& page : converted) {
            mReport.skipped += page.skipped;
            mReport.furnitureTakenOut += page.furnitureTakenOut;
            mReport.notDocumentation += page.notDocumentation;
            mReport.picturesLeftOut += page.picturesLeftOut;
            mReport.plainCode += page.plainCode;
            mReport.messages += page.messages;
            mReport.details += page.details;
            // The messages were just copied into the report; clearing them keeps the stored page
            // from holding a second copy.
            page.messages.clear();
            page.details.clear();
            // Pages the converter did not take are dropped here, so an index into mPages is not an
            // index into sources.
            if (page.taken)
                mPages.push_back(std::move(page));
        }
    }

    // What was taken out as furniture, the most frequent kinds first.
    void reportFurniture(const FurnitureSurvey& furniture) {
        for (const FurnitureSurvey::Example& example : furniture.examples(12))
            mReport.details << QStringLiteral("Taken out of %1 as the site's furniture: \"%2\"")
                                   .arg(counted(example.pages, "page", "pages"), example.text);
    }

    // cleanPath folds ".." and doubled slashes: root "/d" and "a/../b.html" give "/d/b.html".
    static QString asFound(const QString& root, const SourcePage& page) {
        return QDir::cleanPath(root + QLatin1Char('/') + page.relativePath);
    }

    // Where a link can find each page: by its path as found and as resolved, without ".gz"
    // (links name compressed pages by their plain name), and by its folder for index pages.
    void indexPaths() {
        // Only taken pages get keys, so pageOf never answers with a page that was left out.
        mPageByPath.clear();
        for (int i = 0; i < int(mPages.size()); ++i) {
            const ConvertedPage& page = mPages[i];
            if (!page.taken)
                continue;
            QStringList keys = {asFound(mRoot, page.source), page.source.path};
            for (const QString& other : page.source.otherForms)
                keys << QDir::cleanPath(mRoot + QLatin1Char('/') + other);
            // Loops over a copy because the loop appends to keys; "x.html.gz" also gives "x.html".
            for (const QString& key : QStringList(keys))
                if (SourceTree::isCompressed(key))
                    keys << key.chopped(3);
            // An index page also answers for its folder, so a link to "/d/sub" finds
            // "/d/sub/index.html".
            if (page.source.index)
                keys << QFileInfo(asFound(mRoot, page.source)).absolutePath()
                     << QFileInfo(page.source.path).absolutePath();
            // When two pages share a key, the page earlier in mPages keeps it.
            for (const QString& key : keys)
                if (!mPageByPath.contains(key))
                    mPageByPath.insert(key, i);
        }
    }

    // Tries the path as given, then the path realPath gives for it, and returns -1 when neither is
    // a page. The method is const yet fills mRealPaths, which is mutable for this reason.
    int pageOf(const QString& path) const {
        auto found = mPageByPath.constFind(path);
        if (found != mPageByPath.constEnd())
            return *found;
        // Asked again for every link to a file that is not a page: the answer is kept.
        auto real = mRealPaths.constFind(path);
        if (real == mRealPaths.constEnd())
            real = mRealPaths.insert(path, realPath(path));
        found = mPageByPath.constFind(*real);
        return found == mPageByPath.constEnd() ? -1 : *found;
    }

    // Doxygen writes a page for every file it reads, Markdown files included, whether it has
    // anything to say of them or not; such a page holds its title only and nothing links
    // to it.
    void leaveOutEmptyOrphans() {
        // A page linking to itself does not count as linked to; a contents entry counts whatever
        // its target.
        std::vector<bool> linkedTo(mPages.size(), false);
        for (int i = 0; i < int(mPages.size()); ++i) {
            for (const PendingLink& link : mPages[i].links)
                if (const int target = pageOf(link.target.path); target >= 0 && target != i)
                    linkedTo[target] = true;
            for (const ContentsReference& entry : mPages[i].contents)
                if (const int target = pageOf(entry.target.path); target >= 0)
                    linkedTo[target] = true;
        }
        for (int i = 0; i < int(mPages.size()); ++i) {
            ConvertedPage& page = mPages[i];
            // Only Doxygen pages that are not index pages are candidates, and a single link or
            // enough text keeps a page.
            if (page.generator != SiteGenerator::Doxygen || page.source.index || linkedTo[i] ||
                hasTextBeyond(page.content, page.title))
                continue;
            // The page stays in mPages, so indexes stay valid; the second indexPaths skips it
            // because taken is false.
            page.taken = false;
            page.content.clear();
            ++mReport.notDocumentation;
            mReport.details << QStringLiteral("Left out %1: it holds nothing but its title, and "
                                              "no page links to it.")
                                   .arg(page.source.relativePath);
        }
    }

    // A book's pages: those in the folder its chapters share (the C++ half of a reference that
    // holds both C and C++), and its chapters' own.
    void keepBookPages(SourceScan& scan, const BookChapters& books) const {
        // With no shared folder, nothing is dropped.
        const QString folder = BookChapterReader::sharedFolder(books, mRoot);
        if (folder.isEmpty())
            return;
        QSet<QString> named;
        // A lambda cannot name itself, so it takes itself as self to walk the chapters' children.
        const auto collect = [&](auto& self, const std::vector<BookChapter>& list) -> void {
            for (const BookChapter& chapter : list) {
                named.insert(chapter.path);
                self(self, chapter.children);
            }
        };
        collect(collect, books.chapters);
        std::erase_if(scan.pages, [&](const SourcePage& page) {
            // The "/" keeps a folder "cpp" from matching "cppextra/..."; a page survives by its
            // folder, or by a chapter naming it as found or as resolved.
            return !page.relativePath.startsWith(folder + QLatin1Char('/')) &&
                   !named.contains(page.path) && !named.contains(asFound(mRoot, page));
        });
    }

    // The books' chapters as the shape takes them: their pages by position among the kept.
    std::vector<TreeShape::OutlineEntry> outlineOf(const std::vector<BookChapter>& chapters,
                                                   const std::vector<int>& kept) const {
        QHash<int, int> position;
        for (int i = 0; i < int(kept.size()); ++i)
            position.insert(kept[i], i);
        bool anyPage = false;
        const auto convert =
            [&](auto& self,
                const std::vector<BookChapter>& list) -> std::vector<TreeShape::OutlineEntry> {
            std::vector<TreeShape::OutlineEntry> entries;
            for (const BookChapter& chapter : list) {
                // A chapter with no path, with a path that is no page, or with a page not kept
                // gets -1 through the default of position.value.
                const int page = chapter.path.isEmpty() ? -1 : pageOf(chapter.path);
                TreeShape::OutlineEntry entry{chapter.name, position.value(page, -1),
                                              self(self, chapter.children), chapter.book};
                anyPage = anyPage || entry.page >= 0;
                entries.push_back(std::move(entry));
            }
            return entries;
        };
        std::vector<TreeShape::OutlineEntry> outline = convert(convert, chapters);
        // When no chapter reaches a kept page the outline is dropped, and run falls back to other
        // shapes.
        return anyPage ? outline : std::vector<TreeShape::OutlineEntry>{};
    }

    // The pages each page links to, for pages to follow their chapters.
    void addLinks(std::vector<TreeShape::Page>& input, const std::vector<int>& kept) const {
        QHash<int, int> position;
        for (int i = 0; i < int(kept.size()); ++i)
            position.insert(kept[i], i);
        // Each target is listed once per page, in the order of the page's links, and never the
        // page itself.
        for (int at = 0; at < int(kept.size()); ++at) {
            QSet<int> seen;
            for (const PendingLink& link : mPages[kept[at]].links) {
                const int target = position.value(pageOf(link.target.path), -1);
                if (target >= 0 && target != at && !seen.contains(target)) {
                    seen.insert(target);
                    input[at].links.push_back(target);
                }
            }
        }
    }

    std::vector<TreeShape::Page> shapeInput(const std::vector<int>& kept) const {
        QHash<int, int> position;
        for (int i = 0; i < int(kept.size()); ++i)
            position.insert(kept[i], i);
        std::vector<TreeShape::Page> input;
        input.reserve(kept.size());
        for (int index : kept) {
            const ConvertedPage& page = mPages[index];
            TreeShape::Page shaped{page.source.relativePath,
                                   page.source.folder,
                                   page.source.index,
                                   page.generator,
                                   {}};
            for (const ContentsReference& entry : page.contents) {
                // pageOf finds only taken pages, and every taken page is in kept, so
                // position.value finds the target.
                const int target = pageOf(entry.target.path);
                if (target >= 0 && target != index)
                    shaped.contents.push_back({position.value(target), entry.heading, entry.level});
            }
            input.push_back(std::move(shaped));
        }
        return input;
    }

    // Names: what the page says of itself (PageNames), else its folder's name for an index
    // page, else its file name; a top node without a page has its name from the shape.
    void nameNodes(const std::vector<int>& kept) {
        std::vector<PageNames::Sources> sources;
        sources.reserve(kept.size());
        for (int index : kept) {
            const ConvertedPage& page = mPages[index];
            // A page with a title but no headings offers the title in their place.
            sources.push_back({page.headings.isEmpty() && !page.title.isEmpty()
                                   ? QStringList{page.title}
                                   : page.headings,
                               page.documentTitle});
        }
        const PageNames names(sources);
        QStringList chosen;
        for (size_t at = 0; at < kept.size(); ++at) {
            const int index = kept[at];
            const ConvertedPage& page = mPages[index];
            QString name = names.name(sources[at]);
            // An untitled index page is its folder's page: "index" would say nothing.
            if (name.isEmpty() && page.source.index)
                name = SourceTree::readableFolderName(
                    page.source.folder.isEmpty()
                        ? QFileInfo(mRoot).fileName()
                        : page.source.folder.section(QLatin1Char('/'), -1));
            // The last fallback makes a title from the file's name, the part after the last "/".
            if (name.isEmpty())
                name = SourceTree::titleFromFileName(
                    page.source.relativePath.section(QLatin1Char('/'), -1), false);
            // Names are stored by index in mPages, and nameOf reaches them through kept.
            mNames.insert(index, name);
            chosen << name;
        }
        // sharedNames makes importSummary warn; distinctNames counts each chosen name once.
        mReport.sharedNames = PageNames::mostShared(chosen);
        mReport.distinctNames = int(QSet<QString>(chosen.begin(), chosen.end()).size());
    }

    void assignIds(const std::vector<TreeShape::Node>& nodes, const std::vector<int>& kept,
                   qint64& nextId) {
        for (const TreeShape::Node& node : nodes) {
            const qint64 id = nextId++;
            if (node.page >= 0)
                mIds.insert(kept[node.page], id);
            // Nodes are keyed by address, so the tree must not move or be copied between here and
            // writeNode.
            mNodeIds.insert(&node, id);
            assignIds(node.children, kept, nextId);
        }
    }

    QString nameOf(const TreeShape::Node& node, const std::vector<int>& kept) const {
        return node.page >= 0 ? mNames.value(kept[node.page]) : node.name;
    }

    // A top node without a page of its own lists what it holds.
    QByteArray listingPage(const TreeShape::Node& node, const std::vector<int>& kept) const {
        // Both the heading and each child's name are HTML-escaped before they go into the markup.
        QByteArray html = "<h1>" + nameOf(node, kept).toHtmlEscaped().toUtf8() + "</h1>\n<ul>\n";
        for (const TreeShape::Node& child : node.children)
            html += "<li><a href=\"lorebook:node/" + QByteArray::number(mNodeIds.value(&child)) +
                    "\">" + nameOf(child, kept).toHtmlEscaped().toUtf8() + "</a></li>\n";
        return html + "</ul>\n";
    }

    // The page's links lead to the ids of their pages, or, when a page is not in the
    // release, nowhere, so they read as text; its pictures get their data, within the bound.
    QByteArray settle(const ConvertedPage& page) {
        // Kind 'p' numbers a picture and 'l' a link by its place in page.links; any other kind, or
        // a number outside the links, gives an empty address.
        return mPending.settle(page.content, [&](char kind, qsizetype number) -> QByteArray {
            if (kind == 'p')
                return settlePicture(page, number);
            if (kind != 'l' || number < 0 || number >= qsizetype(page.links.size()))
                return {};
            const PendingLink& link = page.links[size_t(number)];
            const int target = pageOf(link.target.path);
            if (target >= 0 && mIds.contains(target)) {
                // For example, a link to the page with id 7 and fragment "usage" becomes
                // "lorebook:node/7#usage".
                QByteArray address = "lorebook:node/" + QByteArray::number(mIds.value(target));
                if (!link.target.fragment.isEmpty())
                    address += '#' + link.target.fragment.toUtf8();
                return address;
            }
            // Each unresolved link is counted, but the same detail text is reported only once.
            ++mReport.unresolvedLinks;
            const QString detail = QStringLiteral("%1: the link to \"%2\" leads to a page that "
                                                  "is not in the release; it is left as text.")
                                       .arg(page.source.relativePath, link.written);
            if (!mUnresolvedSeen.contains(detail)) {
                mUnresolvedSeen.insert(detail);
                mReport.details << detail;
            }
            return {};
        });
    }

    QByteArray settlePicture(const ConvertedPage& page, qsizetype id) {
        // Only a picture this page recorded is settled, and the name the page wrote for it goes
        // into the report.
        const auto written = std::find_if(page.pictures.begin(), page.pictures.end(),
                                          [&](const auto& picture) { return picture.first == id; });
        if (written == page.pictures.end())
            return {};
        PictureEmbedder::Use use = mPictures->use(id);
        if (use.address.isEmpty()) {
            ++mReport.picturesLeftOut;
            mReport.details << QStringLiteral("%1: the picture \"%2\" is left out: %3.")
                                   .arg(page.source.relativePath, written->second, use.problem);
        }
        return use.address;
    }

    void writeNode(ReleaseWriter& writer, const TreeShape::Node& node, const std::vector<int>& kept,
                   std::optional<qint64> parent) {
        // Rows go out parent first and depth first, the same order in which assignIds numbered
        // them; roots have no parent.
        const qint64 id = mNodeIds.value(&node);
        ReleaseWriter::Row row{id, parent, nameOf(node, kept), {}, {}};
        if (node.page >= 0) {
            ConvertedPage& page = mPages[kept[node.page]];
            row.content = ContentStyle::wrap(settle(page));
            // Sections are moved out and content is cleared once the page is written, so each
            // page's memory is released as the release grows.
            row.sections = std::move(page.sections);
            page.content.clear();
            ++mReport.pages;
        } else {
            row.content = ContentStyle::wrap(listingPage(node, kept));
        }
        writer.add(row);
        for (const TreeShape::Node& child : node.children)
            writeNode(writer, child, kept, id);
    }

    // The names of the tree's own indexes, or else those its pages document, each at its
    // node and, when the anchor is on the page as written, at its anchor.
    void writeSymbols(ReleaseWriter& writer) {
        IndexSymbols fromIndexes = IndexSymbolReader::read(mIndexFiles, mRoot, mFiles);
        for (const QString& problem : fromIndexes.problems)
            if (!mReport.messages.contains(problem))
                mReport.messages << problem;
        QSet<QString> written;
        int unplaced = 0;
        const auto write = [&](int page, const QString& name, const QString& kind,
                               const QString& anchor) {
            // A name whose page is not found, or has no node id, is counted as unplaced and not
            // written.
            if (page < 0 || !mIds.contains(page)) {
                ++unplaced;
                return;
            }
            // A symbol whose anchor the page lacks keeps its node and loses its anchor.
            const QString kept =
                anchor.isEmpty() || hasElementId(page, anchor) ? anchor : QString();
            const qint64 node = mIds.value(page);
            // The key joins name, node and checked anchor with newlines, so an index that lists
            // the same name at the same place twice adds one symbol.
            const QString key =
                name + QLatin1Char('\n') + QString::number(node) + QLatin1Char('\n') + kept;
            if (written.contains(key))
                return;
            written.insert(key);
            writer.addSymbol({name, kind, node, kept});
        };
        // A tree's own indexes win; only when they give no symbols at all are the names found on
        // the pages used, with each page's source named once.
        if (!fromIndexes.symbols.empty()) {
            mReport.symbolSource = fromIndexes.source;
            for (const IndexSymbol& symbol : fromIndexes.symbols)
                write(pageOf(symbol.path), symbol.name, symbol.kind, symbol.anchor);
            if (unplaced > 0)
                mReport.details << QStringLiteral("Names from %1 that lead to no page of the "
                                                  "release are left out of its index: %2.")
                                       .arg(fromIndexes.source)
                                       .arg(unplaced);
        } else {
            QStringList sources;
            for (int i = 0; i < int(mPages.size()); ++i) {
                const SymbolsOnPage& found = mPages[i].symbols;
                if (!found.source.isEmpty() && !sources.contains(found.source))
                    sources << found.source;
                for (const PageSymbol& symbol : found.symbols)
                    write(i, symbol.name, symbol.kind, symbol.anchor);
            }
            mReport.symbolSource = sources.join(QLatin1String(" and "));
        }
        mReport.symbols = int(written.size());
        // The cached ids are needed only here, and writeNode clears the contents they came from.
        mElementIds.clear();
    }

    // Whether the page as converted has an element of that id: an anchor of the source that
    // the conversion left out takes the reader to the page's top instead.
    bool hasElementId(int page, const QString& id) {
        auto ids = mElementIds.constFind(page);
        if (ids == mElementIds.constEnd())
            ids = mElementIds.insert(page, elementIds(mPages[page].content));
        return ids->contains(id);
    }

    // The ids of a converted page, read from its markup as the converter writes it:
    // attributes in double quotes, `&`, `<` and `"` as entities.
    static QSet<QString> elementIds(const QByteArray& html) {
        QSet<QString> ids;
        // Only the converter's form ' id="..."' is found. "&amp;" is replaced last, so "&amp;lt;"
        // becomes "&lt;" and not "<".
        for (qsizetype at = html.indexOf(" id=\""); at >= 0; at = html.indexOf(" id=\"", at)) {
            at += 5;
            const qsizetype end = html.indexOf('"', at);
            if (end < 0)
                break;
            QByteArray id = html.sliced(at, end - at);
            if (id.contains('&'))
                id.replace("&lt;", "<")
                    .replace("&gt;", ">")
                    .replace("&quot;", "\"")
                    .replace("&#39;", "'")
                    .replace("&amp;", "&");
            ids.insert(QString::fromUtf8(id));
            at = end + 1;
        }
        return ids;
    }

    QString mRoot;
    SourceFile::Folder mFiles;
    ImportOptions mOptions;
    TreeIndexFiles mIndexFiles;
    // For each index in mPages, the ids its converted content holds; filled on demand by
    // hasElementId.
    QHash<int, QSet<QString>> mElementIds;
    PendingAddresses mPending;
    // Empty until run knows the folder's size. It is declared after mFiles, which it holds by
    // reference, so it is destroyed first.
    std::optional<PictureEmbedder> mPictures;
    std::vector<ConvertedPage> mPages;
    QHash<QString, int> mPageByPath;
    // Cache of realPath results by path, for pageOf.
    mutable QHash<QString, QString> mRealPaths;
    QHash<int, QString> mNames;
    // From an index in mPages to its node id, for links and symbols.
    QHash<int, qint64> mIds;
    // Node id by node address.
    QHash<const TreeShape::Node*, qint64> mNodeIds;
    QSet<QString> mUnresolvedSeen;
    ImportReport mReport;
};

} // namespace

ImportReport importRelease(const QString& folder, const QString& output,
                           const ImportOptions& options) {
    const QFileInfo info(folder);
    // A Devhelp book file is followed to the folder it documents: its base, read relative to the
    // book's folder, or that folder itself when the base is empty. The import then reruns there
    // with the book set.
    if (info.isFile() && TreeIndexes::isBookFile(info.fileName())) {
        const QString book = info.canonicalFilePath();
        const std::variant<QByteArray, QString> bytes =
            SourceFile::readBesideTree(book, IndexSymbolReader::MaxIndexBytes);
        if (const QString* problem = std::get_if<QString>(&bytes))
            throw IOError(QStringLiteral("the book \"%1\" %2.").arg(folder, *problem));
        const std::variant<DevhelpBook, QString> head =
            DevhelpBook::readHead(std::get<QByteArray>(bytes));
        if (const QString* problem = std::get_if<QString>(&head))
            throw IOError(QStringLiteral("\"%1\" %2.").arg(folder, *problem));
        const QString base = std::get<DevhelpBook>(head).base();
        const QString bookFolder = info.absolutePath();
        // canonicalFilePath gives an empty text when the folder does not exist, which the next
        // check reports.
        const QString tree = base.isEmpty()
                                 ? bookFolder
                                 : QFileInfo(QDir(bookFolder).filePath(base)).canonicalFilePath();
        if (tree.isEmpty() || !QFileInfo(tree).isDir())
            throw IOError(QStringLiteral("the folder \"%1\" that the book \"%2\" documents "
                                         "is not there.")
                              .arg(base, folder));
        ImportOptions fromBook = options;
        fromBook.book = book;
        // The recursion ends after one step, since tree is a folder and not a book file.
        return importRelease(tree, output, fromBook);
    }
    if (!info.isDir())
        throw IOError(QStringLiteral("\"%1\" is not a folder.").arg(folder));
    if (!info.isReadable())
        throw IOError(QStringLiteral("the folder \"%1\" cannot be read.").arg(folder));
    return Importer(folder, options).run(output, options.afterScan);
}

QString importSummary(const ImportReport& report) {
    QStringList parts;
    // For example: "Imported 3 pages in 1 category; skipped 2 files." This first clause is always
    // there; each later clause appears only when its count is positive.
    parts << QStringLiteral("Imported %1 in %2")
                 .arg(counted(report.pages, "page", "pages"),
                      counted(report.categories, "category", "categories"));
    QStringList machinery;
    if (report.notDocumentation > 0)
        machinery << counted(report.notDocumentation, "generator page", "generator pages");
    if (report.machineryFolders > 0)
        machinery << counted(report.machineryFolders, "generator folder", "generator folders");
    if (!machinery.isEmpty())
        parts << QStringLiteral("left out %1 (not documentation)")
                     .arg(machinery.join(QLatin1String(" and ")));
    if (report.otherForms > 0)
        parts << QStringLiteral("left out %1")
                     .arg(counted(report.otherForms, "HTML page made from the Markdown beside it",
                                  "HTML pages made from the Markdown beside them"));
    if (report.symbols > 0)
        parts << QStringLiteral("indexed %1 from %2")
                     .arg(counted(report.symbols, "name", "names"), report.symbolSource);
    if (report.skipped > 0)
        parts << QStringLiteral("skipped %1").arg(counted(report.skipped, "file", "files"));
    if (report.unresolvedLinks > 0)
        parts << QStringLiteral("%1 to pages not in the release %2 left as text")
                     .arg(counted(report.unresolvedLinks, "link", "links"),
                          QLatin1String(report.unresolvedLinks == 1 ? "is" : "are"));
    if (report.picturesLeftOut > 0)
        parts << QStringLiteral("%1 could not be embedded")
                     .arg(counted(report.picturesLeftOut, "picture", "pictures"));
    if (report.plainCode > 0)
        parts << QStringLiteral("%1 too long to colour %2 shown plain")
                     .arg(counted(report.plainCode, "code block", "code blocks"),
                          QLatin1String(report.plainCode == 1 ? "is" : "are"));
    if (report.furnitureTakenOut > 0)
        parts << QStringLiteral("took out %1 of the site's furniture (repeated across pages)")
                     .arg(counted(report.furnitureTakenOut, "block", "blocks"));
    QString summary = parts.join(QLatin1String("; ")) + QLatin1Char('.');
    // The warning goes on a line of its own after the sentence.
    if (!report.sharedNames.isEmpty())
        summary += QStringLiteral("\nWarning: only %1 of the %2 pages have names of their own; "
                                  "the most shared: %3.")
                       .arg(report.distinctNames)
                       .arg(report.pages)
                       .arg(report.sharedNames.join(QLatin1String(", ")));
    return summary;
}
