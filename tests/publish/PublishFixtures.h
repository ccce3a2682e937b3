#pragma once

#include <QByteArray>
#include <QString>

// Small files for the publisher's tests.
namespace PublishFixtures {

// Writes `bytes` to root/relativePath, making the folders on the way.
void writeFile(const QString& root, const QString& relativePath, const QByteArray& bytes);

} // namespace PublishFixtures
