/*
 * Reads a path's stat data into a FileIdentity: device, inode, size, the modification time in
 * nanoseconds, and whether it is a regular file.
 */
#include "FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
#if defined(__APPLE__)
    // macOS names the nanosecond time st_mtimespec, other systems st_mtim.
    const timespec& modified = info.st_mtimespec;
#else
    const timespec& modified = info.st_mtim;
#endif
    // For example, 5 s and 250 ns give 5000000250.
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        qint64(modified.tv_sec) * 1'000'000'000 + modified.tv_nsec,
                        S_ISREG(info.st_mode)};
}
