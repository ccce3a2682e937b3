#pragma once

#include "ReleaseShape.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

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

// One hand-written row of a release, for tests that spell out a small tree. Texts are UTF-8.
struct ReleaseRow {
    qint64 id = 0;
    std::optional<qint64> parent;
    QByteArray name;
    QByteArray content;
    QByteArray tableOfContents = {};
};

// Writes exactly these rows, in this order, to a new release at `path`, in the same
// all-or-nothing way as writeRelease.
void writeReleaseRows(const QString& path, const std::vector<ReleaseRow>& rows);
