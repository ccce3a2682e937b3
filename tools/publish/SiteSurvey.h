#pragma once

#include "FurnitureSurvey.h"
#include "SourceFile.h"
#include "SourceTree.h"

#include <cstddef>
#include <vector>

// The survey stage of an import: every page of the tree read once before any is converted,
// for what only the tree as a whole shows.
namespace SiteSurvey {

// The site's furniture, learned from the pages whose generator marks no article (the others
// have their generator's exact marks), with what the style sheets they link to hide. `root` is the
// documentation folder as SourceTree::scan gives it, and `files` reads in it.
FurnitureSurvey furniture(const QString& root, const SourceFile::Folder& files,
                          const std::vector<SourcePage>& pages);

// The largest style sheet read for what it hides.
inline constexpr qint64 MaxStyleSheetBytes = 4 * 1024 * 1024;

// The most pages read in one folder; a larger folder is read at evenly spaced pages.
inline constexpr std::size_t SamplePerFolder = 64;

} // namespace SiteSurvey
