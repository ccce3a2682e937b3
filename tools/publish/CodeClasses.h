#pragma once

#include <libxml/tree.h>

// Code a documentation tool coloured itself keeps its colours. Each highlighter writes its own
// class names (Pygments, which Sphinx, MkDocs, gi-docgen and newer wikis use; Doxygen; the
// GeSHi of older MediaWiki sites; rustdoc); they are mapped onto the short Pygments names our
// own highlighter writes (CodeHighlighter.h), the one set the content stylesheet colours in
// the light and the dark theme. A token class a table does not know is dropped with its span,
// so a page never carries a name the stylesheet was not written for.
namespace CodeClasses {

// When `element` holds code a known highlighter coloured: maps the classes of its spans,
// marks it with the class "highlight" the stylesheet colours code under, and returns true;
// its descendants need no further look. Returns false, changing nothing, for anything else.
bool mapHighlightedCode(xmlNode* element);

} // namespace CodeClasses
