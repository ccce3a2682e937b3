#pragma once

#include "CatalogueMerge.h"
#include "PrivateFolder.h"

#include <QString>

#include <vector>

// The folder "versions" inside the application's data folder, where downloaded releases live,
// and the hidden folder inside it where their archives arrive. Archives never share a folder
// with releases, so no archive name, whatever the catalogue says, can meet a release's file.
// Every path it hands out is created on the way, so callers can write at once.
class VersionsFolder {
public:
    // `applicationFolder` is the per-application data folder that holds "versions". `user` is
    // whose folder it is, who alone may own the download folder: this process's user, or
    // another in tests, which run as root.
    explicit VersionsFolder(QString applicationFolder, uint user = PrivateFolder::currentUser());
    // The folder for this application identifier inside the user's data folder.
    static VersionsFolder forApplication(const QString& applicationIdentifier);

    // The folder itself, created with its parent when missing.
    QString path() const;
    // The file of that name in the folder, whether it exists or not.
    QString localPath(const QString& fileName) const;
    // Whether that name is an existing file (links followed); a folder does not count.
    bool fileExists(const QString& fileName) const;
    // The folder archives are downloaded into: ".downloads" in the versions folder, private to
    // this user (see PrivateFolder). Empty when it cannot be made, with the reason in *error.
    QString downloadFolder(QString* error = nullptr) const;
    // Everything in the folder, hidden items included, for the merge to choose from.
    std::vector<LocalEntry> entries() const;
    // Removes the hidden partial files an interrupted download or unpacking left behind, and
    // every archive still in the download folder. Only while nothing is being downloaded or
    // unpacked.
    void removeLeftovers() const;
    // Removes a release file and its journal files. False when it is not a file or stays.
    bool removeRelease(const QString& fileName) const;

private:
    QString mApplicationFolder;
    uint mUser;
};
