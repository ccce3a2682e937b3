#pragma once

#include <QString>

// A folder only this user can enter, for files no other user may read, replace or slip a link
// into: the browser's page files, downloaded installers. It keeps its usual name when that name
// is free or already ours; a name taken by anyone else (a link, a file, another user's folder)
// is left alone and a fresh private folder beside it is used instead.
namespace PrivateFolder {

// What lies at the folder's name, as lstat(2) reports it (a link is never followed).
struct Found {
    bool exists = false;
    // A real folder: not a link, not a file.
    bool isFolder = false;
    uint owner = 0;
    // The permission bits of the mode (0777 and below).
    uint permissions = 0;
};

enum class Decision {
    // Nothing there: make it, private.
    Create,
    // Ours and private already.
    Use,
    // Ours, but others may enter it: take their access away, then use it.
    MakePrivate,
    // Not ours to use: make a fresh private folder beside it.
    MakeFresh,
};

// What to do with what was found at the name, for the user whose id is `me`.
Decision decide(const Found& found, uint me);

// The id of the user this process runs as.
uint currentUser();

// The private folder `name` inside `parent` (which is made when missing), or, when that name
// is not ours to use, a fresh private folder "NAME-XXXXXX" beside it. Empty when neither can
// be had, with the reason in *error.
//
// A fresh folder serves every later call for the same name while the program runs (each
// window would otherwise make one more), and is removed when the program ends, once it is
// empty: what the program leaves in it on purpose (an installer the desktop still has to
// open) keeps it.
QString prepare(const QString& parent, const QString& name, QString* error = nullptr);
// The same, deciding what is ours as the user `me` would. The tests run as root, where no
// folder is another user's unless given away; with another id, one of ours is not ours.
QString prepare(const QString& parent, const QString& name, uint me, QString* error = nullptr);

// Removes the fresh folders made in place of names that were not ours, those that are empty.
// Runs by itself when the program ends.
void removeFallbacks();

// Whether `path` itself (not what a link points to) is a folder owned by the user `me`.
bool isOwnFolder(const QString& path, uint me = currentUser());

} // namespace PrivateFolder
