#include "SiteSurvey.h"

#include "ArticleExtractor.h"
#include "HtmlNodes.h"
#include "PageConverter.h"
#include "PageJob.h"
#include "ParallelWork.h"
#include "SiteGenerator.h"
#include "SourceFile.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <optional>
#include <variant>

using namespace HtmlNodes;

namespace SiteSurvey {

namespace {

// What the survey reads of one page.
struct SurveyedPage {
    FurnitureSurvey::Signatures signatures;
    // The style sheets it links to inside the tree, relative to the documentation folder.
    QStringList styleSheets;
};

QStringList styleSheetsOf(xmlNode* html, const QString& pageFolder) {
    QStringList found;
    for (xmlNode* node = html; node; node = nextInWalk(node, html)) {
        if (!isElement(node, "link") || !attributeIs(node, "rel", "stylesheet"))
            continue;
        const std::optional<QString> href = attribute(node, "href");
        const std::optional<LocalReference> target =
            href ? localReference(pageFolder.isEmpty() ? QStringLiteral(".") : pageFolder, *href)
                 : std::nullopt;
        // A style sheet outside the tree is not read.
        if (target && !target->path.startsWith(QLatin1String("../")) &&
            !target->path.startsWith(QLatin1Char('/')) && target->path != QLatin1String(".."))
            found << target->path;
    }
    return found;
}

// The page's blocks, or nothing when the page is not one the learned furniture applies to.
std::optional<SurveyedPage> surveyed(const QString& root, const SourceFile::Folder& files,
                                     const SourcePage& page) {
    if (SourceTree::isMarkdownFile(page.relativePath))
        return std::nullopt;
    std::variant<QByteArray, QString> read = files.read(page.relativePath, page.identity);
    const QByteArray* bytes = std::get_if<QByteArray>(&read);
    if (!bytes || !looksLikeText(*bytes))
        return std::nullopt;
    const SiteGenerator generator = SiteGenerators::recognise(*bytes);
    // Their generators always mark the article.
    if (generator == SiteGenerator::Doxygen || generator == SiteGenerator::MkDocs ||
        !SiteGenerators::notDocumentationReason(generator, page.relativePath).isEmpty())
        return std::nullopt;
    const Document doc = parse(*bytes, false);
    if (!doc || ArticleExtractor::marksItsArticle(doc.get(), generator))
        return std::nullopt;
    xmlNode* html = xmlDocGetRootElement(doc.get());
    xmlNode* body =
        html ? findElement(html, [](xmlNode* node) { return isElement(node, "body"); }) : nullptr;
    if (!body)
        return std::nullopt;
    return SurveyedPage{FurnitureSurvey::signaturesOf(
                            body, QDir::cleanPath(root + QLatin1Char('/') + page.relativePath)),
                        styleSheetsOf(html, page.folder)};
}

// What the style sheets hide, each read once; one that cannot be read hides nothing.
HiddenLinks::Rules hiddenByStyleSheets(const SourceFile::Folder& files,
                                       const QSet<QString>& styleSheets) {
    const std::vector<QString> paths(styleSheets.begin(), styleSheets.end());
    std::vector<HiddenLinks::Rules> rules(paths.size());
    onEveryCore(paths.size(), [&](std::size_t i) {
        std::variant<QByteArray, QString> read =
            files.read(paths[i], std::nullopt, MaxStyleSheetBytes);
        if (const QByteArray* css = std::get_if<QByteArray>(&read))
            rules[i] = HiddenLinks::hiddenBy(*css);
    });
    HiddenLinks::Rules hidden;
    for (const HiddenLinks::Rules& sheet : rules)
        hidden.add(sheet);
    return hidden;
}

} // namespace

FurnitureSurvey furniture(const QString& root, const SourceFile::Folder& files,
                          const std::vector<SourcePage>& pages) {
    QSet<QString> folders;
    QHash<QString, std::vector<std::size_t>> byFolder;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        byFolder[pages[i].folder].push_back(i);
        for (QString folder = pages[i].folder; !folder.isEmpty() && !folders.contains(folder);
             folder = folder.section(QLatin1Char('/'), 0, -2))
            folders.insert(folder);
    }
    // A share is measured as well on a sample as on every page: a large folder is read at
    // evenly spaced pages only, which keeps the survey's cost low on trees of thousands of
    // pages in one folder.
    std::vector<std::size_t> sample;
    for (const std::vector<std::size_t>& inFolder : std::as_const(byFolder)) {
        const std::size_t step = (inFolder.size() + SamplePerFolder - 1) / SamplePerFolder;
        for (std::size_t at = 0; at < inFolder.size(); at += step)
            sample.push_back(inFolder[at]);
    }
    std::sort(sample.begin(), sample.end());

    FurnitureSurvey survey(folders);
    std::vector<std::optional<SurveyedPage>> found(sample.size());
    onEveryCore(sample.size(),
                [&](std::size_t i) { found[i] = surveyed(root, files, pages[sample[i]]); });
    QSet<QString> styleSheets;
    for (std::size_t i = 0; i < sample.size(); ++i)
        if (found[i]) {
            survey.count(pages[sample[i]].relativePath, found[i]->signatures);
            for (const QString& styleSheet : std::as_const(found[i]->styleSheets))
                styleSheets.insert(styleSheet);
        }
    survey.settle();
    survey.hideAsTheSiteDoes(hiddenByStyleSheets(files, styleSheets));
    return survey;
}

} // namespace SiteSurvey
