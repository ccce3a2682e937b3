#pragma once

#include "ReleaseShape.h"

#include <QString>

struct GeneratedRelease {
    qint64 rows = 0;
    qint64 contentBytes = 0;
};

// Writes a release database of the given shape to `path`, replacing a file already there.
// The rows go in one transaction into a side file that takes the final name only when
// complete. Throws IOError or DatabaseError (src/platform/Errors.h) when writing fails.
GeneratedRelease writeRelease(const QString& path, const ReleaseShape& shape);

// The table of contents text written for categories and classes in each mode.
QString tableOfContentsText(ReleaseShape::TableOfContents kind);
