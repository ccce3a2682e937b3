#pragma once

#include "SourceFile.h"

#include <QByteArray>
#include <QHash>
#include <QMimeDatabase>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

// Embeds the documentation folder's pictures in the pages as data addresses, so a page shows
// them without the folder. Only regular files inside the folder are read (a link is followed
// only while it stays inside, and the file is then read where it lies, through no link): a
// page cannot pull another file of the machine into a published release.
//
// Pages name their pictures while they are converted, on several threads (refer); the data
// goes in when the release is written, one page after the other (use). Each picture is read
// and encoded once, but every use is stored in its page, so the release grows with each use:
// the total is bounded, and the uses past the bound are left out, the same ones every run.
class PictureEmbedder {
public:
    inline static constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

    // `root` is the documentation folder and `files` reads in it; `budget` bounds the bytes
    // of all data addresses. `files` must outlive the embedder.
    PictureEmbedder(const QString& root, const SourceFile::Folder& files, qint64 budget);

    struct Reference {
        // The picture's number for use(); -1 when it cannot be embedded.
        qsizetype id = -1;
        QString problem;
    };
    // `path` is the picture's absolute path as the page names it. Safe on any thread.
    Reference refer(const QString& path);

    struct Use {
        // The data address; empty when the picture is left out.
        QByteArray address;
        QString problem;
    };
    // Not safe on several threads: the release is written on one.
    Use use(qsizetype id);

    // The bound was reached: some pictures were left out for it.
    bool budgetReached() const { return mBudgetReached; }
    qint64 budget() const { return mBudget; }

private:
    struct Picture {
        QString path;
        // Inside the folder, links resolved, and the file the name stood for when referred to.
        QString relativePath;
        std::optional<SourceFile::Identity> identity;
        QByteArray address;
        QString problem;
        bool loaded = false;
    };

    void load(Picture& picture);

    QString mRoot;
    const SourceFile::Folder& mFiles;
    qint64 mBudget;
    qint64 mUsed = 0;
    bool mBudgetReached = false;
    std::mutex mLock;
    QHash<QString, Reference> mByPath;     // by the path pages give
    QHash<QString, qsizetype> mByRealPath; // by the resolved path
    std::vector<Picture> mPictures;
    QMimeDatabase mMimeTypes;
};
