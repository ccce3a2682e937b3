#pragma once

#include "ReleaseRecord.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <vector>

// One item of the versions folder, as the merge needs to know it.
struct LocalEntry {
    QString name;
    // False for folders (and anything else that is not a file to open).
    bool isFile = true;
    // Birth date where the file system keeps one, else the last modification's.
    QDate created;
};

struct CatalogueListing {
    // In the order the rows are shown: catalogue releases in catalogue order, then releases
    // found only on disk in name order.
    std::vector<ReleaseRecord> records;
    // What was left out of the catalogue and why, for the log; never shown to the user.
    QStringList problems;
};

// Merges the answer to the catalogue request with the versions folder. The catalogue counts
// only when the status is 200 and the body is a JSON array of products, each an object with a
// "name" and an array "versions" of objects with "number", "date", "filename" and "url" (any
// scalar is taken as its text). A failed request (status 0), another status, an empty body, a
// body that is not JSON or not shaped like that lists the local releases only. A release named
// twice by its file name keeps its first place and the later values. A release whose file name
// or archive name is not a plain, visible file name (it could step outside its folder or be
// taken for a partial file) is not listed. Local files are listed when they are visible ".sqlite"
// files the catalogue does not name.
CatalogueListing mergeCatalogue(int status, const QByteArray& body,
                                const std::vector<LocalEntry>& versionsFolder);

// A name from the network that may become a file in the versions folder: a plain file name
// that is not hidden (hidden names are the program's own partial files).
bool isAcceptableFileName(const QString& name);
