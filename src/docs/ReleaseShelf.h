#pragma once

#include "DocumentationObject.h"
#include "FileIdentity.h"
#include "SearchTexts.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One release's tree, read once and shared by whoever needs it: the window that shows it, and
// searches over every release. Its pages stay in the release file until they are asked for.
struct ShelvedRelease {
    QString path;
    std::vector<DocumentationObjectPtr> roots;
    // The words of its pages held on the shelf's budget (ReleaseShelf::holdTexts), given back
    // when the tree goes.
    std::shared_ptr<TextBudget::Charge> textCharge;
};

// The release trees in use in this process, each held weakly: a tree lives while a window or
// a search holds its handle, and the next one to ask for it gets the same tree, not a second
// copy. A release whose file has changed or gone since is read again, or refused.
//
// Safe to use from several threads at once; two threads asking for the same unread release
// may both read it, and the later one's tree is kept.
class ReleaseShelf {
public:
    // The words of pages that searches over other releases may hold at once, in bytes: enough
    // for every release of a usual collection, while a hostile or huge one cannot take the
    // computer's memory. What does not fit is read from the files at each search.
    static constexpr qint64 defaultTextBudget = qint64(256) << 20;

    explicit ReleaseShelf(qint64 textBudget = defaultTextBudget);

    // The shelf of the process.
    static ReleaseShelf& shared();

    // The tree of the release file: the one on the shelf while its file is unchanged, else read
    // now, read-only, on the calling thread. Throws ReleaseUnreadableError, with words for the
    // user, when the file is not there or cannot be loaded.
    std::shared_ptr<const ShelvedRelease> open(const QString& path);
    // The tree on the shelf while its file is unchanged, without reading anything; else none.
    std::shared_ptr<const ShelvedRelease> find(const QString& path);
    // Puts a tree read elsewhere (a window's loader) on the shelf, in place of any other of the
    // same file. The caller keeps the handle for as long as it uses the tree.
    std::shared_ptr<const ShelvedRelease> share(const QString& path,
                                                std::vector<DocumentationObjectPtr> roots);

    // Holds the words of the release's pages (SearchTexts::hold) as far as the budget allows,
    // charged to the release. Throws ReleaseUnreadableError as SearchTexts::hold does.
    void holdTexts(const ShelvedRelease& release);
    // The bytes of words held on the budget now, by releases still alive.
    qint64 heldTextBytes() const;
    // The identity of the plain file at the path; nothing for anything else.
    static std::optional<FileIdentity> stampOf(const QString& file);
    // Where a file is kept on a shelf: its path with links resolved, so two names of one
    // file share what was read from it.
    static QString keyOf(const QString& path);

private:
    struct Entry {
        std::weak_ptr<const ShelvedRelease> release;
        // The file the tree was read from; nothing when it was no plain file then.
        std::optional<FileIdentity> stamp;
    };
    std::shared_ptr<const ShelvedRelease> kept(const QString& key, const FileIdentity& stamp);

    std::shared_ptr<ShelvedRelease> shelved(const QString& key,
                                            std::vector<DocumentationObjectPtr> roots) const;

    const std::shared_ptr<TextBudget> mTextBudget;
    std::mutex mMutex;
    std::map<QString, Entry> mEntries;
};
