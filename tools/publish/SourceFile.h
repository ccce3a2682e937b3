#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// Reads one file of the documentation folder, unpacking ".gz" files (Debian compresses large
// pages). Bounded: a page larger than the bound, packed or unpacked, is refused rather than
// read whole into memory.
namespace SourceFile {

inline constexpr qint64 MaxPageBytes = 256 * 1024 * 1024;

// The bytes, or why they cannot be had ("cannot be read (...)", "unpacks to more than ...").
std::variant<QByteArray, QString> read(const QString& path, qint64 maxBytes = MaxPageBytes);

} // namespace SourceFile
