/*
 * Keeps one weakly held ReleaseSymbols per release key, stamped with the file's identity when it
 * was read. open reuses an entry while its stamp still matches and some holder keeps it alive;
 * otherwise it reads the file again and records the result.
 */
#include "SymbolShelf.h"

#include "ReleaseShelf.h"

SymbolShelf& SymbolShelf::shared() {
    static SymbolShelf shelf;
    return shelf;
}

std::shared_ptr<const ReleaseSymbols> SymbolShelf::open(const QString& path) {
    const QString key = ReleaseShelf::keyOf(path);
    const std::optional<FileIdentity> stamp = ReleaseShelf::stampOf(key);
    {
        const std::lock_guard lock(mMutex);
        const auto found = mEntries.find(key);
        // An absent stamp never matches, so such a file is read again on every call.
        if (stamp && found != mEntries.end() && found->second.stamp == stamp)
            if (auto kept = found->second.symbols.lock())
                return kept;
    }
    // Read outside the lock: other releases are served meanwhile.
    std::shared_ptr<const ReleaseSymbols> symbols = ReleaseSymbols::read(key);
    const std::lock_guard lock(mMutex);
    // Expired entries are swept on each read, so the map keeps only releases still held plus this
    // one.
    std::erase_if(mEntries, [](const auto& entry) { return entry.second.symbols.expired(); });
    mEntries[key] = {symbols, stamp};
    return symbols;
}
