#include "OutlineShape.h"

#include "SourceTree.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace TreeShape {

namespace {

constexpr int NoPage = -1;
constexpr int NoSlot = -1;

// How a node came to stand where it does, which orders it among its siblings: the source's
// own contents first, in their order, then the pages that follow their chapter, in the
// folder's order (a chapter's first links are those its prose mentions, no order a reader
// looks things up in), then what nothing placed.
enum class Placed { ByContents, ByChapter, Left };

struct Slot {
    int page = NoPage;
    QString name;
    int parent = NoSlot;
    int depth = 0;
    Placed how = Placed::ByContents;
    qsizetype key = 0;
};

// The words of a page's path, which tell the chapter a page belongs to:
// "en/cpp/container/vector/push_back.html" -> en, cpp, container, vector, push, back.
QStringList wordsOf(const Page& page) {
    static const QRegularExpression separators(QStringLiteral("[/._-]+"));
    QString path = page.relativePath;
    for (const char* suffix : {".gz", ".html", ".htm", ".md"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            path.chop(qsizetype(qstrlen(suffix)));
    return path.split(separators, Qt::SkipEmptyParts);
}

// What the page stands for as a folder: "container/vector.html" and "container/vector/index.html"
// both name the folder "container/vector".
QString folderNamed(const Page& page) {
    if (page.index)
        return page.folder;
    const QStringList words = page.relativePath.split(QLatin1Char('/'));
    QString stem = words.last();
    stem = stem.left(stem.indexOf(QLatin1Char('.')));
    return page.folder.isEmpty() ? stem : page.folder + QLatin1Char('/') + stem;
}

// How much a chapter's name says it holds the page: the words they share, then the words
// they begin with alike.
std::pair<int, int> kinship(const QStringList& chapter, const QStringList& page) {
    int shared = 0;
    QStringList unmatched = chapter;
    for (const QString& word : page) {
        const qsizetype at = unmatched.indexOf(word);
        if (at >= 0) {
            ++shared;
            unmatched.removeAt(at);
        }
    }
    int prefix = 0;
    while (prefix < chapter.size() && prefix < page.size() && chapter[prefix] == page[prefix])
        ++prefix;
    return {shared, prefix};
}

class Placement {
public:
    Placement(const std::vector<Page>& pages)
        : mPages(pages), mSlotOf(pages.size(), NoSlot), mWalked(pages.size(), false) {}

    int add(int page, const QString& name, int parent, Placed how, qsizetype key) {
        // Nothing nests without bound: past the deepest level a page joins its parent's side.
        while (parent != NoSlot && mSlots[size_t(parent)].depth + 1 >= MaxOutlineDepth)
            parent = mSlots[size_t(parent)].parent;
        const int depth = parent == NoSlot ? 0 : mSlots[size_t(parent)].depth + 1;
        mSlots.push_back({page, name, parent, depth, how, key});
        const int slot = int(mSlots.size()) - 1;
        if (page != NoPage)
            mSlotOf[size_t(page)] = slot;
        return slot;
    }

    bool placed(int page) const { return mSlotOf[size_t(page)] != NoSlot; }
    int slotOf(int page) const { return mSlotOf[size_t(page)]; }
    const Slot& slot(int slot) const { return mSlots[size_t(slot)]; }
    int slotCount() const { return int(mSlots.size()); }

    void placeOutline(const std::vector<OutlineEntry>& entries, int parent) {
        for (const OutlineEntry& entry : entries) {
            int slot = NoSlot;
            if (entry.page != NoPage && !placed(entry.page))
                slot = add(entry.page, {}, parent, Placed::ByContents, mSlots.size());
            else if (!entry.children.empty())
                slot = add(NoPage, entry.name, parent, Placed::ByContents, mSlots.size());
            else
                continue;
            placeOutline(entry.children, slot);
        }
    }

    // The pages the slot's page lists in its own table of contents follow it; in a nested one
    // (DocBook's), each follows the entry it stands under. Their own contents are walked when
    // their slots come up: the nearest contents that list a page place it.
    void walkContents(int from) {
        const int page = mSlots[size_t(from)].page;
        if (page == NoPage || mWalked[size_t(page)])
            return;
        mWalked[size_t(page)] = true;
        std::vector<std::pair<int, int>> open; // level, page of the entries above
        for (const ContentsEntry& entry : mPages[size_t(page)].contents) {
            while (!open.empty() && open.back().first >= entry.level)
                open.pop_back();
            const int parent = open.empty() ? page : open.back().second;
            if (entry.level >= 0)
                open.push_back({entry.level, entry.page});
            if (!placed(entry.page))
                add(entry.page, {}, slotOf(parent), Placed::ByContents, mSlots.size());
        }
    }

    // Every page still loose follows its chapter. A page waits while the page at its folder's
    // name is loose itself, so "io/c/fprintf.html" finds "io/c.html" rather than "io.html";
    // when nothing more can be placed that way, waiting pages take what is placed.
    void followChapters() {
        const int count = int(mPages.size());
        std::vector<QStringList> words(mPages.size());
        // A folder may be named twice: "cpp.html" and "cpp/index.html".
        QHash<QString, std::vector<int>> pagesNaming;
        for (int i = 0; i < count; ++i) {
            words[size_t(i)] = wordsOf(mPages[size_t(i)]);
            if (const QString folder = folderNamed(mPages[size_t(i)]); !folder.isEmpty())
                pagesNaming[folder].push_back(i);
        }
        // The pages at the names of the folders a page lies in, nearest first, and how many
        // of them name the nearest.
        std::vector<std::vector<int>> owners(mPages.size());
        std::vector<size_t> nearest(mPages.size(), 0);
        std::vector<std::vector<int>> linkedBy(mPages.size());
        for (int i = 0; i < count; ++i) {
            const Page& page = mPages[size_t(i)];
            for (QString folder = page.index ? page.folder.section(QLatin1Char('/'), 0, -2)
                                             : page.folder;
                 !folder.isEmpty(); folder = folder.section(QLatin1Char('/'), 0, -2)) {
                for (int owner : pagesNaming.value(folder))
                    if (owner != i)
                        owners[size_t(i)].push_back(owner);
                if (nearest[size_t(i)] == 0)
                    nearest[size_t(i)] = owners[size_t(i)].size();
            }
            for (int target : page.links)
                if (target != i)
                    linkedBy[size_t(target)].push_back(i);
        }

        bool patient = true;
        for (;;) {
            std::vector<std::pair<int, int>> chosen; // page, chapter
            for (int page = 0; page < count; ++page) {
                if (placed(page))
                    continue;
                const std::vector<int>& folders = owners[size_t(page)];
                const auto nearestEnd = folders.begin() + qsizetype(nearest[size_t(page)]);
                if (patient && folders.begin() != nearestEnd &&
                    std::none_of(folders.begin(), nearestEnd,
                                 [&](int owner) { return placed(owner); }))
                    continue;
                int best = NoPage;
                std::tuple<int, int, int, int> bestScore{-1, -1, -1, 0};
                const auto consider = [&](int chapter) {
                    if (!placed(chapter))
                        return;
                    const auto [shared, prefix] =
                        kinship(words[size_t(chapter)], words[size_t(page)]);
                    // Alike, the more particular chapter (a class's page before an overview
                    // of the topic), then the earlier. Alike in nothing, the more general one:
                    // a glossary that every part links to belongs to none of them.
                    const int depth = mSlots[size_t(slotOf(chapter))].depth;
                    const std::tuple<int, int, int, int> score{
                        shared, prefix, shared > 0 || prefix > 0 ? depth : -depth,
                        -slotOf(chapter)};
                    if (score > bestScore) {
                        bestScore = score;
                        best = chapter;
                    }
                };
                // Links count from the source's own contents only: a chain of pages that
                // link the next ("Next: ...") does not become a staircase.
                for (int linker : linkedBy[size_t(page)])
                    if (placed(linker) && mSlots[size_t(slotOf(linker))].how == Placed::ByContents)
                        consider(linker);
                for (int owner : folders)
                    consider(owner);
                if (best != NoPage)
                    chosen.push_back({page, best});
            }
            if (chosen.empty()) {
                if (!patient)
                    break;
                patient = false;
                continue;
            }
            patient = true;
            for (const auto& [page, chapter] : chosen)
                add(page, {}, slotOf(chapter), Placed::ByChapter, page);
        }
    }

    std::vector<Node> nodes() const {
        std::vector<std::vector<int>> children(mSlots.size());
        std::vector<int> roots;
        for (int slot = 0; slot < int(mSlots.size()); ++slot)
            (mSlots[size_t(slot)].parent == NoSlot ? roots
                                                   : children[size_t(mSlots[size_t(slot)].parent)])
                .push_back(slot);
        for (std::vector<int>& list : children)
            std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
                const Slot& left = mSlots[size_t(a)];
                const Slot& right = mSlots[size_t(b)];
                return std::pair(left.how, left.key) < std::pair(right.how, right.key);
            });
        std::vector<Node> result;
        for (int root : roots)
            if (std::optional<Node> made = node(root, children))
                result.push_back(std::move(*made));
        return result;
    }

private:
    // An entry that names no page of its own is left out when nothing came to stand below it.
    std::optional<Node> node(int slot, const std::vector<std::vector<int>>& children) const {
        Node made{mSlots[size_t(slot)].page, mSlots[size_t(slot)].name, {}};
        for (int child : children[size_t(slot)])
            if (std::optional<Node> below = node(child, children))
                made.children.push_back(std::move(*below));
        if (made.page == NoPage && made.children.empty())
            return std::nullopt;
        return made;
    }

    const std::vector<Page>& mPages;
    std::vector<Slot> mSlots;
    std::vector<int> mSlotOf;
    std::vector<bool> mWalked;
};

// Where the front page names each top entry's page; the top entries keep their own order
// unless the front page names them all (books found apart, whose order only the front page
// tells).
std::vector<OutlineEntry> inFrontOrder(const std::vector<Page>& pages, int front,
                                       std::vector<OutlineEntry> outline) {
    if (front == NoPage)
        return outline;
    std::vector<int> named;
    for (const ContentsEntry& entry : pages[size_t(front)].contents)
        named.push_back(entry.page);
    named.insert(named.end(), pages[size_t(front)].links.begin(), pages[size_t(front)].links.end());
    const auto rank = [&](const OutlineEntry& entry) {
        const auto at = std::find(named.begin(), named.end(), entry.page);
        return entry.page == NoPage || at == named.end() ? -1 : int(at - named.begin());
    };
    if (std::any_of(outline.begin(), outline.end(),
                    [&](const OutlineEntry& entry) { return rank(entry) < 0; }))
        return outline;
    std::stable_sort(
        outline.begin(), outline.end(),
        [&](const OutlineEntry& a, const OutlineEntry& b) { return rank(a) < rank(b); });
    return outline;
}

// The books in their order, each followed by its chapters as top entries of their own.
std::vector<OutlineEntry> withBooksOpened(std::vector<OutlineEntry> outline) {
    std::vector<OutlineEntry> opened;
    for (OutlineEntry& entry : outline) {
        std::vector<OutlineEntry> chapters;
        if (entry.book)
            chapters = std::exchange(entry.children, {});
        opened.push_back(std::move(entry));
        for (OutlineEntry& chapter : chapters)
            opened.push_back(std::move(chapter));
    }
    return opened;
}

} // namespace

int frontPage(const std::vector<Page>& pages) {
    // The top is the folder every page lies in: "en" when the tree holds nothing else.
    std::optional<QStringList> top;
    for (const Page& page : pages) {
        const QStringList folder = page.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!top) {
            top = folder;
            continue;
        }
        qsizetype same = 0;
        while (same < top->size() && same < folder.size() && top->at(same) == folder.at(same))
            ++same;
        top->resize(same);
    }
    const QString topFolder = top ? top->join(QLatin1Char('/')) : QString();
    int onlyTop = NoPage;
    int tops = 0;
    for (int i = 0; i < int(pages.size()); ++i) {
        if (pages[size_t(i)].folder != topFolder)
            continue;
        if (pages[size_t(i)].index)
            return i;
        onlyTop = i;
        ++tops;
    }
    return tops == 1 ? onlyTop : NoPage;
}

std::vector<OutlineEntry> bookOutline(const std::vector<Page>& pages) {
    const int front = frontPage(pages);
    if (front == NoPage)
        return {};
    const std::vector<ContentsEntry>& contents = pages[size_t(front)].contents;
    if (std::none_of(contents.begin(), contents.end(),
                     [](const ContentsEntry& entry) { return entry.level >= 0; }))
        return {};
    // Each entry's parent: the last entry above it of a lower level.
    std::vector<int> parent(contents.size(), -1);
    std::vector<int> open; // the entries that may still take children, by level
    for (int i = 0; i < int(contents.size()); ++i) {
        const int level = std::clamp(contents[size_t(i)].level, 0, MaxOutlineDepth - 1);
        while (!open.empty() && contents[size_t(open.back())].level >= level)
            open.pop_back();
        parent[size_t(i)] = open.empty() ? -1 : open.back();
        open.push_back(i);
    }
    std::vector<std::vector<int>> children(contents.size() + 1);
    for (int i = 0; i < int(contents.size()); ++i)
        children[size_t(parent[size_t(i)] + 1)].push_back(i);
    const auto build = [&](auto& self, int entry) -> OutlineEntry {
        OutlineEntry made{contents[size_t(entry)].heading, contents[size_t(entry)].page, {}};
        for (int child : children[size_t(entry + 1)])
            made.children.push_back(self(self, child));
        return made;
    };
    std::vector<OutlineEntry> outline;
    for (int top : children[0])
        outline.push_back(build(build, top));
    return outline;
}

std::vector<Node> shapeByOutline(const std::vector<Page>& pages,
                                 const std::vector<OutlineEntry>& outline,
                                 const QString& folderName) {
    const int front = frontPage(pages);
    Placement placement(pages);
    const int frontSlot =
        front == NoPage ? NoSlot : placement.add(front, {}, NoSlot, Placed::ByContents, 0);
    placement.placeOutline(withBooksOpened(inFrontOrder(pages, front, outline)), NoSlot);
    // The front page's contents are not walked: the outline is its table of contents, and a
    // plain front page's "contents" are every link it has; its links still count below.
    for (int slot = 0; slot < placement.slotCount(); ++slot)
        if (slot != frontSlot)
            placement.walkContents(slot);
    placement.followChapters();

    int leftSlot = frontSlot;
    for (int page = 0; page < int(pages.size()); ++page) {
        if (placement.placed(page))
            continue;
        if (leftSlot == NoSlot)
            leftSlot = placement.add(NoPage, folderName, NoSlot, Placed::Left, 0);
        placement.add(page, {}, leftSlot, Placed::Left, page);
    }
    return placement.nodes();
}

} // namespace TreeShape
