#include "TreeShape.h"

#include "SourceTree.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace TreeShape {

namespace {

// The folder a reader sees a page in: Doxygen's numbered sub-folders left out.
QString readersFolder(const Page& page) {
    if (page.generator != SiteGenerator::Doxygen)
        return page.folder;
    static const QRegularExpression numbered(QStringLiteral("(^|/)d[0-9a-f](/d[0-9a-f]{2})?$"));
    QString folder = page.folder;
    return folder.remove(numbered);
}

QString topFolder(const QString& folder) {
    return folder.section(QLatin1Char('/'), 0, 0);
}

constexpr int NoPage = -1;

struct Walk {
    std::vector<int> rank;   // position in the walk through the contents
    std::vector<int> parent; // the page whose contents reached it first, or NoPage
};

// Depth first through the tables of contents: from the front page, then from every page no
// contents lists, then from whatever is left (pages that only list each other), each in the
// folder's order. A page is placed where it is first reached.
Walk walkContents(const std::vector<Page>& pages, int front) {
    const int count = int(pages.size());
    Walk walk{std::vector<int>(count, NoPage), std::vector<int>(count, NoPage)};
    std::vector<int> listedBy(count, 0);
    for (int i = 0; i < count; ++i)
        for (const ContentsEntry& entry : pages[i].contents)
            if (entry.page != i)
                ++listedBy[entry.page];
    std::vector<int> starts;
    if (front != NoPage)
        starts.push_back(front);
    for (int i = 0; i < count; ++i)
        if (listedBy[i] == 0 && i != front)
            starts.push_back(i);
    for (int i = 0; i < count; ++i)
        starts.push_back(i);

    int next = 0;
    // The walk keeps its own stack: a long chain of contents cannot exhaust the call stack.
    std::vector<std::pair<int, size_t>> stack;
    for (int start : starts) {
        if (walk.rank[start] != NoPage)
            continue;
        walk.rank[start] = next++;
        stack.push_back({start, 0});
        while (!stack.empty()) {
            auto& [page, at] = stack.back();
            const std::vector<ContentsEntry>& contents = pages[page].contents;
            if (at == contents.size()) {
                stack.pop_back();
                continue;
            }
            const int child = contents[at++].page;
            if (walk.rank[child] != NoPage)
                continue;
            walk.rank[child] = next++;
            walk.parent[child] = page;
            stack.push_back({child, 0});
        }
    }
    return walk;
}

// A folder without an index page takes its name from the heading under which another page
// lists most of its pages ("Properties on Targets" for "prop_tgt"), else from its own name.
QString folderCategoryName(const std::vector<Page>& pages, const std::vector<int>& members,
                           const QString& folder) {
    std::vector<bool> isMember(pages.size(), false);
    for (int member : members)
        isMember[member] = true;
    std::map<std::pair<int, QString>, QSet<int>> listed;
    for (int i = 0; i < int(pages.size()); ++i)
        if (!isMember[i])
            for (const ContentsEntry& entry : pages[i].contents)
                if (isMember[entry.page] && !entry.heading.isEmpty())
                    listed[{i, entry.heading}].insert(entry.page);
    const auto best = std::max_element(listed.begin(), listed.end(), [](auto& a, auto& b) {
        return a.second.size() < b.second.size();
    });
    if (best != listed.end() && size_t(best->second.size()) * 2 >= members.size())
        return best->first.second;
    return SourceTree::readableFolderName(folder.section(QLatin1Char('/'), -1));
}

struct Category {
    Node node;
    int rank = std::numeric_limits<int>::max();
};

void sortByRank(std::vector<int>& members, const Walk& walk) {
    std::sort(members.begin(), members.end(),
              [&](int a, int b) { return walk.rank[a] < walk.rank[b]; });
}

Node pageNode(int page) {
    Node node;
    node.page = page;
    return node;
}

} // namespace

std::vector<Node> shape(const std::vector<Page>& pages, const QString& folderName) {
    const int count = int(pages.size());
    std::vector<QString> folders(count);
    int front = NoPage;
    for (int i = 0; i < count; ++i) {
        folders[i] = readersFolder(pages[i]);
        if (front == NoPage && folders[i].isEmpty() && pages[i].index)
            front = i;
    }
    const Walk walk = walkContents(pages, front);

    // Top folders, in the order the folder lists them.
    std::vector<QString> topFolders;
    QHash<QString, std::vector<int>> membersOf;
    std::vector<int> topPages;
    for (int i = 0; i < count; ++i) {
        const QString top = topFolder(folders[i]);
        if (top.isEmpty()) {
            topPages.push_back(i);
            continue;
        }
        if (!membersOf.contains(top))
            topFolders.push_back(top);
        membersOf[top].push_back(i);
    }
    // A folder that holds nothing but its index page ("about/index.html", as MkDocs and
    // Sphinx's directory builder write every page) is that page, at the top.
    std::erase_if(topFolders, [&](const QString& top) {
        const std::vector<int>& members = membersOf[top];
        if (members.size() != 1 || !pages[members.front()].index || folders[members.front()] != top)
            return false;
        topPages.push_back(members.front());
        return true;
    });
    std::sort(topPages.begin(), topPages.end());

    std::vector<Category> categories;
    for (const QString& top : topFolders) {
        std::vector<int> members = membersOf.value(top);
        Category category;
        const auto index = std::find_if(members.begin(), members.end(), [&](int page) {
            return pages[page].index && folders[page] == top;
        });
        if (index != members.end()) {
            category.node.page = *index;
            members.erase(index);
        } else {
            category.node.name = folderCategoryName(pages, members, top);
        }
        sortByRank(members, walk);
        for (int member : members) {
            category.node.children.push_back(pageNode(member));
            category.rank = std::min(category.rank, walk.rank[member]);
        }
        if (category.node.page != NoPage)
            category.rank = walk.rank[category.node.page];
        categories.push_back(std::move(category));
    }

    // Top pages: each joins the highest top page above it in the walk, below the front page.
    std::vector<bool> isTop(count, false);
    for (int page : topPages)
        isTop[page] = true;
    std::vector<int> headOf(count, NoPage);
    for (int page : topPages) {
        if (page == front)
            continue;
        int head = page;
        for (int above = walk.parent[page]; above != NoPage && above != front;
             above = walk.parent[above])
            if (isTop[above])
                head = above;
        headOf[page] = head;
    }
    std::vector<int> loose;
    QHash<int, std::vector<int>> headed;
    for (int page : topPages)
        if (page != front && headOf[page] != page)
            headed[headOf[page]].push_back(page);
    for (int page : topPages) {
        if (page == front || headOf[page] != page)
            continue;
        if (!headed.contains(page)) {
            loose.push_back(page);
            continue;
        }
        Category category;
        category.node.page = page;
        category.rank = walk.rank[page];
        std::vector<int> members = headed.value(page);
        sortByRank(members, walk);
        for (int member : members)
            category.node.children.push_back(pageNode(member));
        categories.push_back(std::move(category));
    }
    std::stable_sort(categories.begin(), categories.end(),
                     [](const Category& a, const Category& b) { return a.rank < b.rank; });

    std::vector<Node> roots;
    sortByRank(loose, walk);
    if (front != NoPage || !loose.empty()) {
        Node first = front != NoPage ? pageNode(front) : Node{NoPage, folderName, {}};
        for (int page : loose)
            first.children.push_back(pageNode(page));
        roots.push_back(std::move(first));
    }
    for (Category& category : categories)
        roots.push_back(std::move(category.node));
    return roots;
}

} // namespace TreeShape
