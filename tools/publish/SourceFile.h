#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// Reads the files of the documentation folder, unpacking ".gz" files (Debian compresses large
// pages). Someone who can write into the folder may swap a file for a link at any moment, so
// nothing is opened by its path: every file is opened from the folder's own handle one name at
// a time, refusing a link at every step, and must still be the very file the scan found.
// Bounded: a page larger than the bound, packed or unpacked, is refused rather than read whole
// into memory.
namespace SourceFile {

inline constexpr qint64 MaxPageBytes = 256 * 1024 * 1024;

// Which file a name stood for when it was found, so a file put in its place later is told apart.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity&) const = default;
};

// The identity of the file at `path`, without following a link there; nothing when there is no
// such file.
std::optional<Identity> identityOf(const QString& path);

// The documentation folder, held open for the whole import.
class Folder {
public:
    // Throws IOError when the folder cannot be opened.
    explicit Folder(const QString& root);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The bytes of the regular file at `relativePath` ("guide/_static/a.png"), or why they
    // cannot be had ("cannot be read (...)", "is a link", "unpacks to more than ..."). With
    // `expected`, a file that is not the one found then is refused too. A ".gz" file is
    // unpacked unless `unpack` is false.
    std::variant<QByteArray, QString> read(const QString& relativePath,
                                           const std::optional<Identity>& expected,
                                           qint64 maxBytes = MaxPageBytes,
                                           bool unpack = true) const;

private:
    int mHandle = -1;
};

} // namespace SourceFile
