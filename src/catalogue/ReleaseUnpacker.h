#pragma once

#include "Errors.h"

#include <QString>

// The archive does not yield a release: it is not a ZIP, it is damaged, it holds no regular
// file of the expected name, that file is larger than allowed, or it is not a release database
// that loads.
// The message says which, for the log; the user is told the archive could not be extracted.
class ArchiveContentError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// Takes one release database out of a downloaded ZIP archive. Only the entry whose path is
// exactly `databaseName` is written, and only when it is a regular file: other names, folders,
// links, devices, entries that climb out with ".." or start at "/" are never written, so an
// archive cannot place or replace any other file. The entry is written under a hidden name
// beside its target, at most `byteLimit` bytes of it whatever the archive declares, checked as
// a release must be before it may replace one (checkRelease: the columns the loader reads and
// SQLite's quick check), and only then renamed over the old database (whose stale journal
// files go with it). On any failure nothing is left behind and the old database is untouched.
//
// Throws ArchiveContentError when the archive does not yield a release, IOError when the disk
// refuses (full, read-only, no such folder), InvalidArgumentError for a name that is not a
// plain, visible file name.
namespace ReleaseUnpacker {

inline constexpr qint64 defaultByteLimit = qint64(4) << 30;

void unpackRelease(const QString& archivePath, const QString& databaseName, const QString& folder,
                   qint64 byteLimit = defaultByteLimit);

// The hidden name an entry is written under while it is unpacked, so an interrupted run can
// be recognised and cleared away later.
QString temporaryName(const QString& databaseName);
bool isTemporaryName(const QString& fileName);

} // namespace ReleaseUnpacker
