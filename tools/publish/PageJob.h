#pragma once

#include "FurnitureSurvey.h"
#include "PageConverter.h"
#include "PendingAddresses.h"
#include "PictureEmbedder.h"
#include "SourceTree.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The conversion of one page of a documentation folder, which runs on any thread: pages are
// documents of their own, and only the pictures are shared.

// What a page's link or image names, split into the file part and its fragment. Nothing
// when it names another site, a scheme or only a place on the same page.
struct LocalReference {
    QString path;
    QString fragment;
};

std::optional<LocalReference> localReference(const QString& pageFolder, const QString& target);

// The file a reference names with links resolved, or its plain path when it does not exist.
QString realPath(const QString& path);

// An entry of a page's own table of contents (ContentsLink), its link resolved.
struct ContentsReference {
    LocalReference target;
    QString heading;
    int level = -1;
};

// A link to another file of the folder, settled once every page's id is known.
struct PendingLink {
    LocalReference target;
    QString written;
};

// A page as converted, waiting for the tree's shape and its id, with what its conversion
// had to report.
struct ConvertedPage {
    bool taken = false;
    SourcePage source;
    QString title;
    // Its first h1 headings and its <title>, from which its name is chosen.
    QStringList headings;
    QString documentTitle;
    QByteArray content;
    nlohmann::ordered_json sections;
    SiteGenerator generator = SiteGenerator::Plain;
    // The pages its own table of contents lists, as written.
    std::vector<ContentsReference> contents;
    std::vector<PendingLink> links;
    // Pictures whose data goes in when the page is written: their numbers, as written.
    std::vector<std::pair<qsizetype, QString>> pictures;
    // The names the page documents, when the tree ships no index of them.
    SymbolsOnPage symbols;

    int skipped = 0;
    int notDocumentation = 0;
    int picturesLeftOut = 0;
    int plainCode = 0;
    int furnitureTakenOut = 0;
    QStringList messages;
    QStringList details;
};

// Reads and converts the page; what cannot be read is reported in the result. `root` is the
// documentation folder, as SourceTree::scan gives it, and `files` reads in it; `furniture`,
// when given, is what the survey of the tree learned of its site's furniture.
ConvertedPage convertPage(const QString& root, const SourceFile::Folder& files,
                          const SourcePage& source, const PendingAddresses& pending,
                          PictureEmbedder& pictures, const FurnitureSurvey* furniture = nullptr);
