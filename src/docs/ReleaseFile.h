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

// Opens a release for reading only, with schema-defined code distrusted, and checks that it is
// a SQLite database holding a table `objects`. Throws ReleaseUnreadableError otherwise.
SQLite::Database openRelease(const QString& path);
