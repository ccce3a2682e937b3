#pragma once

#include "HiddenLinks.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <memory>
#include <mutex>
#include <vector>

// A site's furniture learned from the tree itself: what stands in the same place with the same
// words and links on a large share of the pages of a folder (headers, navigation bars,
// "previous / up / next", breadcrumbs, taglines, menus) is the site's, not the page's.
//
// Pages are read twice: the survey gathers every page's blocks by signature, then each page's
// conversion takes out the blocks whose signature the survey found frequent. A block is an
// element of the page's layout (one whose ancestors are all layout containers: div, section,
// nav, ...), never a cell or an item inside a table or list. Its signatures, each tied to its
// place (the chain of element names, ids and classes down from the body):
// - its words, links and pictures, links resolved against the page's folder, when it links
//   somewhere or carries an id or class of the site's template (a heading only when it links);
// - the words of its links to other pages of the tree, when it holds two or more ("previous |
//   up | next");
// - its words outside its links, when it links somewhere, carries an id or class and is not a
//   heading ("Retrieved from <address of the page>");
// - the set of pages it links to with the page itself, when it links to four or more: a menu
//   of a set of pages shows on each of them, where the page's own entry is no link.
// A block that holds most of the page's words outside links is never furniture. Links the
// site's style sheets hide go too (HiddenLinks.h).
class FurnitureSurvey {
public:
    // A page's blocks as the survey counts them.
    using Signatures = std::vector<quint64>;

    // The signatures of the blocks below `body`; `pagePath`, the page's path as found,
    // resolves its links.
    static Signatures signaturesOf(xmlNode* body, const QString& pagePath);

    // `folders` are the folders that hold pages, relative to the documentation folder: a page
    // "a/b.html" beside a folder "a/b" counts with that folder's pages too (it heads them).
    explicit FurnitureSurvey(const QSet<QString>& folders = {});

    // Counts the page's blocks; `relativePath` is the page's path inside the documentation
    // folder. Called once per page, from one thread.
    void count(const QString& relativePath, const Signatures& signatures);
    // Decides, once every page is counted, which signatures are furniture.
    void settle();
    // What the site's style sheets hide, taken out with the rest (HiddenLinks.h).
    void hideAsTheSiteDoes(const HiddenLinks::Rules& hidden) { mHidden = hidden; }

    // Takes the learned furniture out of the page; returns the number of blocks taken out.
    // Safe on several threads at once.
    int takeOut(xmlNode* body, const QString& pagePath, const QString& relativePath) const;

    struct Example {
        QString text; // the block's words, shortened
        int pages = 0;
    };
    // The kinds of block taken out, the most frequent first.
    std::vector<Example> examples(int most) const;

    // A block is furniture when its signature stands on at least this share of a folder's
    // pages, and on at least MinPages pages.
    static constexpr double Share = 0.5;
    static constexpr int MinPages = 3;

private:
    std::vector<quint64> folderKeys(const QString& relativePath) const;
    void noteExample(quint64 kind, xmlNode* node) const;

    QSet<QString> mFolders;
    // Per folder: its pages, and on how many of them each signature stands.
    QHash<quint64, int> mPages;
    QHash<quint64, QHash<quint64, int>> mCounts;
    // Folder and signature, combined.
    QSet<quint64> mFrequent;
    HiddenLinks::Rules mHidden;

    std::unique_ptr<std::mutex> mExamplesLock = std::make_unique<std::mutex>();
    mutable QHash<quint64, Example> mExamples;
};
