#pragma once

#include <QString>

// Packs a release into the ZIP the viewer downloads: one deflated entry named `entryName` at
// the top level. The same file always gives the same bytes (a fixed time, owner and mode), so
// a rebuilt site differs only where a release changed. The archive replaces `zipPath` only
// once it is complete. Throws IOError.
void writeReleaseArchive(const QString& zipPath, const QString& releaseFile,
                         const QString& entryName);
