#pragma once

#include <QString>

// A folder only this user can enter, for files that come from outside or are handed to other
// programs (downloads, pages): no other local user can read what lies in it, or plant a link or
// a file of their own there for the program to write through or open.
namespace PrivateFolder {

// The folder `name` in `parent`, made with mode 0700. An existing one is used only when it is
// a real folder (not a link) owned by this user, and is then made 0700 again; anything else at
// the name (a link, a file, another user's folder) is left alone and a fresh private folder
// "name-XXXXXX" beside it is made instead. Empty when neither works, with the reason in *error.
QString prepare(const QString& parent, const QString& name, QString* error = nullptr);

// Whether `path` itself (not what a link points to) is a folder owned by this user.
bool isOwnFolder(const QString& path);

} // namespace PrivateFolder
