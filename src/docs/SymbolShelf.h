#pragma once

#include "FileIdentity.h"
#include "ReleaseSymbols.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

// The symbols of the releases in use, read once each and shared, as ReleaseShelf shares their
// trees: each is held weakly, lives while a search holds it, and is read again when its file
// has changed since. Safe to use from several threads at once.
class SymbolShelf {
public:
    // The shelf of the process.
    static SymbolShelf& shared();

    // The symbols of the release file: those on the shelf while the file is unchanged, else
    // read now on the calling thread (ReleaseSymbols::read: none for a file without them).
    std::shared_ptr<const ReleaseSymbols> open(const QString& path);

private:
    struct Entry {
        std::weak_ptr<const ReleaseSymbols> symbols;
        std::optional<FileIdentity> stamp;
    };

    std::mutex mMutex;
    std::map<QString, Entry> mEntries;
};
