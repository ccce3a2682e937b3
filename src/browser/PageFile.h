#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

// The file a browser window loads its pages from. Every window has its own file, so two
// windows never show each other's page, and all of them sit in one folder of the temporary
// folder that only this user can enter, so relative references of a page resolve there and
// no other user can read or replace a page.
class PageFile {
public:
    static constexpr const char* FolderName = "com.tesselware.docs";

    // Prepares the private folder "com.tesselware.docs" in temporaryFolder (see
    // PrivateFolder) and creates the (empty) file there; see isValid().
    explicit PageFile(const QString& temporaryFolder);

    bool isValid() const { return mFile != nullptr; }
    QString errorString() const { return mError; }
    QString folderPath() const { return mFolder; }
    QString filePath() const;
    QUrl url() const { return QUrl::fromLocalFile(filePath()); }
    // The file's address for the visit-th page shown from it. The web engine gives a page
    // loaded again at the same address the scroll offset it had; a new page gets a new
    // address, so it opens at its top, while a page re-rendered in place keeps its offset.
    QUrl url(quint64 visit) const;

    // Whether an address is this file's, whatever its query and fragment: the one file: address
    // the viewer may show.
    bool isPageAddress(const QUrl& url) const;

    // Replaces the file's text with the page; false (see errorString) when it cannot.
    bool write(const QByteArray& page);

private:
    QString mFolder;
    QString mError;
    std::unique_ptr<QTemporaryFile> mFile;
};
