#include "SiteSurvey.h"

#include "ArticleExtractor.h"
#include "HtmlNodes.h"
#include "PageConverter.h"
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

// The page's blocks, or nothing when the page is not one the learned furniture applies to.
std::optional<FurnitureSurvey::Signatures>
surveyed(const QString& root, const SourceFile::Folder& files, const SourcePage& page) {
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
    return FurnitureSurvey::signaturesOf(
        body, QDir::cleanPath(root + QLatin1Char('/') + page.relativePath));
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
    std::vector<std::optional<FurnitureSurvey::Signatures>> found(sample.size());
    onEveryCore(sample.size(),
                [&](std::size_t i) { found[i] = surveyed(root, files, pages[sample[i]]); });
    for (std::size_t i = 0; i < sample.size(); ++i)
        if (found[i])
            survey.count(pages[sample[i]].relativePath, *found[i]);
    survey.settle();
    return survey;
}

} // namespace SiteSurvey
