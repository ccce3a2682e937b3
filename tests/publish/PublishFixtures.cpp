#include "PublishFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PublishFixtures {

void writeFile(const QString& root, const QString& relativePath, const QByteArray& bytes) {
    const QString path = QDir(root).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file %s", qPrintable(path));
}

} // namespace PublishFixtures
