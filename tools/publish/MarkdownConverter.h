#pragma once

#include "PageConverter.h"

// Reads Markdown as people write it for GitHub: CommonMark with tables, strikethrough,
// autolinks and task lists. Every heading gets the id GitHub gives it, so links written for
// GitHub land; each h2 is a section of the table of contents and also carries the anchor the
// viewer derives from its key; fenced code is highlighted in the language its fence names.
// Markdown that carries HTML of its own is rendered and then read as an HTML page, so that
// HTML's links, pictures and headings count too.
class MarkdownConverter {
public:
    // `htmlReader` reads the pages that carry HTML; both must outlive the converter.
    MarkdownConverter(const PageConverter& htmlReader, const PageConverter::Rewrites& rewrites);

    PageConverter::Page convert(const QByteArray& markdown) const;

private:
    const PageConverter& mHtmlReader;
    const PageConverter::Rewrites& mRewrites;
};
