#pragma once

#include "Errors.h"

#include <QString>

#include <SQLiteCpp/Database.h>

// A release file that cannot be loaded. Its message is written for the user and can be shown
// as it stands.
class ReleaseUnreadableError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// "This release cannot be read: " followed by the reason.
QString unreadableMessage(const QString& reason);

// The user's words for a SQLite failure met while opening or reading a release.
QString describeReadFailure(const SQLite::Exception& failure);

// The user's words for the exception being handled, met while loading a release: its own
// message when it has one for the user, else the reason it gives. Only for use inside a catch
// of std::exception.
QString describeLoadFailure();

// Opens a release for reading only, with schema-defined code distrusted, and checks that it is
// a plain file holding a SQLite database with a table `objects`. Throws ReleaseUnreadableError
// otherwise.
SQLite::Database openRelease(const QString& path);

// Why an open release cannot be loaded, or an empty text when it can: its table `objects` lacks
// a column the loader reads (`id`, `name`, `content`, found as the loader finds them), or
// SQLite's quick check finds the file damaged. The reason is phrased to follow "This release
// cannot be read: " or a lead-in of the caller's. Throws SQLite::Exception when reading fails.
// Loading never needs more than this, so a file that passes may replace a working release and
// may be published.
QString releaseDefect(SQLite::Database& release);

// Opens the file as openRelease does and checks it with releaseDefect. Throws
// ReleaseUnreadableError with the user's words when it is not a release that loads.
void checkRelease(const QString& path);
