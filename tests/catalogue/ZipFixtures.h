#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// ZIP archives written by code with libarchive's writer, so the tests spell out exactly which
// entries an archive holds, the hostile ones included.
namespace ZipFixtures {

struct Entry {
    enum class Kind { File, Folder, Symlink };
    // Written as it stands: "../x", "/abs/x" and "sub/x" are all allowed here.
    QByteArray path;
    QByteArray data;
    Kind kind = Kind::File;
    QByteArray linkTarget = {};
};

// Writes the entries in order, deflated. Throws std::runtime_error when writing fails.
void writeZip(const QString& path, const QList<Entry>& entries);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace ZipFixtures

Q_DECLARE_METATYPE(ZipFixtures::Entry)
