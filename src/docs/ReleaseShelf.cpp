/*
 * Keeps one tree per release file in the process, keyed by the file's resolved path and stamped
 * with the file's identity when the tree was read. open and find both go through kept, which
 * returns a tree only while that stamp still matches and some holder keeps the tree alive.
 * Otherwise open reads the file now and stores a weak entry for it. share stores a tree read by a
 * window's loader. Each tree built by shelved carries its own charge on the shelf's common text
 * budget, which holdTexts fills.
 */
#include "ReleaseShelf.h"

#include "ReleaseFile.h"
#include "ReleasePages.h"
#include "ReleaseTreeReader.h"

#include <QFileInfo>

ReleaseShelf::ReleaseShelf(qint64 textBudget)
    : mTextBudget(std::make_shared<TextBudget>(textBudget)) {}

ReleaseShelf& ReleaseShelf::shared() {
    static ReleaseShelf shelf;
    return shelf;
}

// A folder, pipe or device gives nothing, as a missing file does, so open refuses it and find
// reports no tree.
std::optional<FileIdentity> ReleaseShelf::stampOf(const QString& file) {
    std::optional<FileIdentity> identity = fileIdentity(file);
    if (identity && !identity->regular)
        return std::nullopt;
    return identity;
}

// canonicalFilePath is empty for a file that does not exist; the absolute path stands in so the
// key still names it.
QString ReleaseShelf::keyOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// A different stamp means the file changed since its tree was read. lock gives null once every
// holder has let go.
std::shared_ptr<const ShelvedRelease> ReleaseShelf::kept(const QString& key,
                                                         const FileIdentity& stamp) {
    const std::lock_guard lock(mMutex);
    const auto found = mEntries.find(key);
    if (found == mEntries.end() || found->second.stamp != stamp)
        return nullptr;
    return found->second.release.lock();
}

std::shared_ptr<const ShelvedRelease> ReleaseShelf::find(const QString& path) {
    const QString key = keyOf(path);
    const std::optional<FileIdentity> stamp = stampOf(key);
    return stamp ? kept(key, *stamp) : nullptr;
}

std::shared_ptr<const ShelvedRelease> ReleaseShelf::open(const QString& path) {
    const QString key = keyOf(path);
    const std::optional<FileIdentity> stamp = stampOf(key);
    if (!stamp)
        throw ReleaseUnreadableError(unreadableMessage(
            QStringLiteral("the file \"%1\" is no longer there.").arg(QFileInfo(path).fileName())));
    if (auto onShelf = kept(key, *stamp))
        return onShelf;

    // Read as a window's loader reads it, with nothing to stop it half-way.
    std::shared_ptr<ShelvedRelease> release;
    // When the reader gives no tree, a release with no roots is still shelved.
    try {
        std::optional<ReleaseTree> tree =
            readReleaseTree(ReleasePages::open(key), [] { return false; });
        release =
            shelved(key, tree ? std::move(tree->roots) : std::vector<DocumentationObjectPtr>());
    } catch (const ReleaseUnreadableError&) {
        throw;
    } catch (const std::exception&) {
        throw ReleaseUnreadableError(describeLoadFailure());
    }

    // The file was read outside the lock, so two threads may both read it and the later assignment
    // wins. Entries whose trees have died are dropped on each open so the map does not keep files
    // nobody holds.
    const std::lock_guard lock(mMutex);
    std::erase_if(mEntries, [](const auto& entry) { return entry.second.release.expired(); });
    mEntries[key] = {release, stamp};
    return release;
}

std::shared_ptr<const ShelvedRelease>
ReleaseShelf::share(const QString& path, std::vector<DocumentationObjectPtr> roots) {
    const QString key = keyOf(path);
    std::shared_ptr<ShelvedRelease> release = shelved(key, std::move(roots));
    const std::lock_guard lock(mMutex);
    // When the file is not plain now, the stamp is empty, and kept never matches it against a real
    // stamp.
    mEntries[key] = {release, stampOf(key)};
    return release;
}

std::shared_ptr<ShelvedRelease>
ReleaseShelf::shelved(const QString& key, std::vector<DocumentationObjectPtr> roots) const {
    auto release = std::make_shared<ShelvedRelease>();
    release->path = key;
    release->roots = std::move(roots);
    release->textCharge = std::make_shared<TextBudget::Charge>(mTextBudget);
    return release;
}

void ReleaseShelf::holdTexts(const ShelvedRelease& release) {
    SearchTexts::hold(release.roots, release.textCharge.get());
}

qint64 ReleaseShelf::heldTextBytes() const {
    return mTextBudget->held();
}
