#pragma once

#include "PageComposer.h"

// The stylesheet and highlighter every page inlines, read from the program's resources once
// per process, and the composer built over them.
namespace PageHeader {

const QByteArray& text();
const PageComposer& composer();

} // namespace PageHeader
