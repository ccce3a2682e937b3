#pragma once

#include <QString>

#include <optional>

// What tells a file that was changed or replaced from the one read earlier: a replaced file is
// another inode; one written in place has another time or size.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNanoseconds = -1;
    // Not a plain file (a folder, a device): one inode never changes its kind, so comparing
    // this changes nothing, but it lets a caller refuse what it cannot read as a file.
    bool regular = false;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what is at the path now; nothing when nothing is there.
std::optional<FileIdentity> fileIdentity(const QString& path);
