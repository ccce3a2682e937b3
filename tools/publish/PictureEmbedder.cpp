/*
 * Gives the documentation folder's picture files numbers and turns them into data: addresses
 * within a byte budget. refer, under a mutex, checks a path and hands out an id that is the same
 * for every path reaching the same file; use later loads that picture once and charges its address
 * to the budget.
 */
#include "PictureEmbedder.h"

#include <QFileInfo>
#include <QLocale>

#include <variant>

PictureEmbedder::PictureEmbedder(const QString& root, const SourceFile::Folder& files,
                                 qint64 budget)
    : mRoot(QFileInfo(root).canonicalFilePath()), mFiles(files), mBudget(budget) {}

PictureEmbedder::Reference PictureEmbedder::refer(const QString& path) {
    const std::lock_guard<std::mutex> guard(mLock);
    // Results are remembered per path as written, failures included, so each path is checked once.
    if (const auto known = mByPath.constFind(path); known != mByPath.constEnd())
        return *known;
    Reference reference;
    const QFileInfo info(path);
    // Resolved before the check, so a link inside the folder that points out of it, and a
    // folder whose name only begins like this one's, are both outside.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        reference.problem = QStringLiteral("it does not exist");
    else if (!real.startsWith(mRoot + QLatin1Char('/')))
        reference.problem = QStringLiteral("it is outside the documentation folder");
    else if (!QFileInfo(real).isFile())
        reference.problem = QStringLiteral("it is not a file");
    else if (QFileInfo(real).size() > MaxPictureBytes)
        reference.problem = QStringLiteral("it is larger than %1")
                                .arg(QLocale::c().formattedDataSize(MaxPictureBytes, 0));
    else if (const auto same = mByRealPath.constFind(real); same != mByRealPath.constEnd())
        reference.id = *same;
    else {
        // An id is the picture's position in mPictures, and its relative path is taken below the
        // canonical root.
        reference.id = qsizetype(mPictures.size());
        mPictures.push_back(
            {real, real.mid(mRoot.size() + 1), SourceFile::identityOf(real), {}, {}, false});
        mByRealPath.insert(real, reference.id);
    }
    mByPath.insert(path, reference);
    return reference;
}

void PictureEmbedder::load(Picture& picture) {
    // Marked loaded first, so a picture that fails keeps its problem and is not read again.
    picture.loaded = true;
    std::variant<QByteArray, QString> read =
        mFiles.read(picture.relativePath, picture.identity, MaxPictureBytes, false);
    if (const QString* problem = std::get_if<QString>(&read)) {
        picture.problem = QStringLiteral("it ") + *problem;
        return;
    }
    const QByteArray bytes = std::get<QByteArray>(std::move(read));
    // The type is judged from both the name and the bytes; anything outside image/ is refused.
    const QString type = mMimeTypes.mimeTypeForFileNameAndData(picture.path, bytes).name();
    if (!type.startsWith(QLatin1String("image/"))) {
        picture.problem = QStringLiteral("it is not a picture (%1)").arg(type);
        return;
    }
    picture.address = "data:" + type.toLatin1() + ";base64," + bytes.toBase64();
}

PictureEmbedder::Use PictureEmbedder::use(qsizetype id) {
    Picture& picture = mPictures.at(size_t(id));
    if (!picture.loaded)
        load(picture);
    if (!picture.problem.isEmpty())
        return {{}, picture.problem};
    // Each call charges the full address, so a picture used on two pages counts twice. Example:
    // with a 10 MB budget and 9.5 MB used, a 0.8 MB address is refused, but a later 0.3 MB one
    // still fits.
    if (mUsed + picture.address.size() > mBudget) {
        mBudgetReached = true;
        return {{},
                QStringLiteral("the release's pictures reach their bound of %1")
                    .arg(QLocale::c().formattedDataSize(mBudget, 0))};
    }
    mUsed += picture.address.size();
    return {picture.address, {}};
}
