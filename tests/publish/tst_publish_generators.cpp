/*
 * Builds four small documentation sites on disk, shaped like Sphinx, Doxygen, MkDocs and
 * hand-written pages, imports each into its own release database, and checks the page tree, stored
 * rows, import report and search results. The page builders wrap an article in the furniture each
 * generator adds around it, so the tests can tell kept text from stripped furniture. Each
 * write*Site function also lays down index, search and asset files that the import is expected to
 * leave out or embed. importInto writes a site, imports it, then reads rows and tree back from the
 * same database file. initTestCase fills the four shared Import members once, and every test slot
 * only reads them.
 */
#include "PublishFixtures.h"
#include "ReleaseImport.h"
#include "ReleaseSearch.h"
#include "TestMain.h"

#include <QTemporaryDir>

using namespace PublishFixtures;

namespace {

// PNG signature and a few bytes: a picture by its content.
const QByteArray pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// A page as Sphinx's classic theme lays it out: a head that names the generator's script of
// options, a related-pages bar, the article in div.body, a sidebar with the table of contents,
// "Previous topic" and a search form, and a footer.
QByteArray sphinxPage(const QByteArray& root, const QByteArray& title, const QByteArray& body) {
    // Adjacent literals join into one const char*, and the first + with a QByteArray turns the
    // rest into QByteArray concatenation. root is a relative prefix, "" for top-level pages and
    // "../" for library pages, put before every site link so those links resolve to the same files
    // from any folder. Only body lands in div.body; the related bar, sidebar, search form, footer
    // and trailing script around it are what sphinxArticlesKeepTheTextAndLookOfTheirSource expects
    // to be gone.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\" />"
           "<title>" +
           title +
           " &#8212; Widgets 2.0 documentation</title>"
           "<link rel=\"stylesheet\" href=\"" +
           root +
           "_static/pygments.css\" />"
           "<script id=\"documentation_options\" data-url_root=\"" +
           root + "\" src=\"" + root +
           "_static/documentation_options.js\"></script>"
           "</head><body>"
           "<div class=\"related\" role=\"navigation\"><h3>Navigation</h3><ul>"
           "<li><a href=\"" +
           root +
           "genindex.html\">index</a></li></ul></div>"
           "<div class=\"document\"><div class=\"documentwrapper\"><div class=\"bodywrapper\">"
           "<div class=\"body\" role=\"main\">" +
           body +
           "</div></div></div>"
           "<div class=\"sphinxsidebar\" role=\"navigation\"><div class=\"sphinxsidebarwrapper\">"
           "<h3><a href=\"" +
           root +
           "contents.html\">Table of Contents</a></h3>"
           "<h4>Previous topic</h4><p><a href=\"" +
           root +
           "index.html\">Home</a></p>"
           "<div id=\"searchbox\" role=\"search\"><h3>Quick search</h3>"
           "<form class=\"search\" action=\"" +
           root +
           "search.html\"><input type=\"text\" name=\"q\" /></form></div>"
           "</div></div></div>"
           "<div class=\"footer\">&copy; Copyright 2026, the Widget makers.</div>"
           "<script>var x = document.body;</script></body></html>\n";
}

// Writes nine article pages, four name-index or search pages and three asset folders. These counts
// are what the summary text in sphinxPagesAreTitledAndOrderedAsTheirContentsSay spells out: 9
// pages, 4 generator pages, 3 generator folders.
void writeSphinxSite(const QString& root) {
    // The home page links to contents and the library index, and its heading carries a headerlink
    // permalink mark that must not reach the stored article.
    writeFile(root, QStringLiteral("index.html"),
              sphinxPage("", "Widgets 2.0 documentation",
                         "<section id=\"widgets\"><h1>Widgets 2.0 documentation"
                         "<a class=\"headerlink\" href=\"#widgets\">\xc2\xb6</a></h1>"
                         "<p><a href=\"contents.html\">Contents</a>, "
                         "<a href=\"library/index.html\">Library</a></p></section>"));
    // This toctree nests library/text under library/index and lists the glossary. The expected
    // tree shows Glossary under "Widgets contents", and the library pages under their own index.
    writeFile(root, QStringLiteral("contents.html"),
              sphinxPage("", "Widgets contents",
                         "<section><h1>Widgets contents</h1>"
                         "<div class=\"toctree-wrapper compound\"><ul>"
                         "<li class=\"toctree-l1\"><a class=\"reference internal\" "
                         "href=\"library/index.html\">The Widget Library</a><ul>"
                         "<li class=\"toctree-l2\"><a class=\"reference internal\" "
                         "href=\"library/text.html\">Text Services</a></li></ul></li>"
                         "<li class=\"toctree-l1\"><a class=\"reference internal\" "
                         "href=\"glossary.html\">Glossary</a></li></ul></div></section>"));
    // The dt id term-pattern is the anchor that the regex page links to with a fragment. The
    // table's class is expected to gain "table table-sm" on import.
    writeFile(root, QStringLiteral("glossary.html"),
              sphinxPage("", "Glossary",
                         "<section id=\"glossary\"><h1>Glossary</h1><dl class=\"glossary\">"
                         "<dt id=\"term-pattern\">pattern</dt><dd><p>What a regex matches."
                         "</p></dd></dl>"
                         "<table class=\"docutils align-default\"><tr><td>a</td><td>b</td>"
                         "</tr></table></section>"));
    // No page links to download.html, yet the expected tree still places Download under the home
    // page.
    writeFile(root, QStringLiteral("download.html"),
              sphinxPage("", "Download", "<section><h1>Download</h1><p>Archives.</p></section>"));
    // Links to changelog.html, but only changelog.html.gz is written below, so the link must
    // resolve to the compressed file.
    writeFile(root, QStringLiteral("library/index.html"),
              sphinxPage("../", "The Widget Library",
                         "<section><h1>The Widget Library</h1>"
                         "<div class=\"toctree-wrapper compound\"><ul>"
                         "<li class=\"toctree-l1\"><a class=\"reference internal\" "
                         "href=\"text.html\">Text Services</a></li>"
                         "<li class=\"toctree-l1\"><a class=\"reference internal\" "
                         "href=\"_thread.html\">_thread</a></li>"
                         "<li class=\"toctree-l1\"><a class=\"reference internal\" "
                         "href=\"changelog.html\">Changelog</a></li></ul></div></section>"));
    // Lists regex twice, once plainly and once with the #functions fragment, as Sphinx nests a
    // page's sections under it.
    writeFile(root, QStringLiteral("library/text.html"),
              sphinxPage("../", "Text Services",
                         "<section><h1>Text Services</h1>"
                         "<div class=\"toctree-wrapper compound\"><ul>"
                         "<li class=\"toctree-l1\"><a class=\"reference internal\" "
                         "href=\"regex.html\">regex</a><ul><li class=\"toctree-l2\">"
                         "<a class=\"reference internal\" href=\"regex.html#functions\">"
                         "Functions</a></li></ul></li></ul></div></section>"));
    // This page carries most cases at once. A heading wraps a link to its own anchor, the glossary
    // link has a fragment, the genindex link points to a left-out page, and _thread.html starts
    // with an underscore. It also has a note admonition, an image from _images, an h2 section, a
    // documented function named compile for search, and highlighted code whose indentation follows
    // a newline.
    writeFile(
        root, QStringLiteral("library/regex.html"),
        sphinxPage(
            "../", "regex \xe2\x80\x94 Regular expressions",
            "<section id=\"module-regex\"><h1><a class=\"reference internal\" "
            "href=\"#module-regex\"><code>regex</code></a> \xe2\x80\x94 Regular expressions"
            "<a class=\"headerlink\" href=\"#module-regex\">\xc2\xb6</a></h1>"
            "<p>Matches a <a class=\"reference internal\" href=\"../glossary.html#term-pattern\">"
            "<span>pattern</span></a>; see <a href=\"../genindex.html\">the index</a> and "
            "<a href=\"_thread.html\">threads</a>.</p>"
            "<div class=\"admonition note\"><p class=\"admonition-title\">Note</p>"
            "<p>Compile once.</p></div>"
            "<img alt=\"diagram\" src=\"../_images/diagram.png\" />"
            "<section id=\"functions\"><h2>Functions<a class=\"headerlink\" "
            "href=\"#functions\">\xc2\xb6</a></h2>"
            "<dl class=\"py function\"><dt class=\"sig sig-object py\" id=\"regex.compile\">"
            "<span class=\"sig-name descname\">compile</span>(<em>pattern</em>)</dt>"
            "<dd><p>Compile a pattern; compile it once.</p></dd></dl>"
            "<div class=\"highlight-python3 notranslate\"><div class=\"highlight\"><pre>"
            "<span></span><span class=\"k\">def</span> <span class=\"nf\">find</span>"
            "<span class=\"p\">(</span><span class=\"n\">text</span><span class=\"p\">):"
            "</span>\n    <span class=\"k\">return</span> <span class=\"n\">compile</span>"
            "<span class=\"p\">(</span><span class=\"s2\">&quot;a+&quot;</span>"
            "<span class=\"p\">)</span>\n</pre></div></div></section></section>"));
    // The leading underscore in the file name tests that such pages count as documentation and not
    // as generator machinery. The word "compile" here must not make this page outrank the regex
    // page.
    writeFile(root, QStringLiteral("library/_thread.html"),
              sphinxPage("../", "_thread \xe2\x80\x94 Low-level threads",
                         "<section><h1><code>_thread</code> \xe2\x80\x94 Low-level threads</h1>"
                         "<p>Threads, without compile steps.</p></section>"));
    // Stored gzip-compressed through the fixture's gzipped helper. The test expects it imported
    // and named "Changelog" from its content.
    writeFile(root, QStringLiteral("library/changelog.html.gz"),
              gzipped(sphinxPage("../", "Changelog",
                                 "<section><h1>Changelog</h1><p>Version 2.0.</p></section>")));
    // All four pages share the title "Index" and the same body, so the test expects them told
    // apart from articles by something other than their text. They make up the 4 in
    // notDocumentation.
    for (const char* machinery :
         {"genindex.html", "genindex-A.html", "search.html", "py-modindex.html"})
        writeFile(root, QLatin1String(machinery),
                  sphinxPage("", "Index", "<h1 id=\"index\">Index</h1><p>every name</p>"));
    // _static, _sources and _images are the three generator folders counted in machineryFolders.
    writeFile(root, QStringLiteral("_static/pygments.css"), ".k { color: green }");
    writeFile(root, QStringLiteral("_sources/index.rst.txt"), "Widgets\n=======\n");
    // The same bytes are checked later as a base64 data URI in the regex article. This shows the
    // picture is embedded, not linked.
    writeFile(root, QStringLiteral("_images/diagram.png"), pictureBytes);
}

// Doxygen's layout: the generator's signature, a project header and a menu drawn by script,
// the title apart from the contents, pages in numbered sub-folders.
QByteArray doxygenPage(const QByteArray& root, const QByteArray& title,
                       const QByteArray& contents) {
    // The title goes into both <title>, after the "Gadget: " prefix, and div.title outside
    // div.contents. The tests expect it to come back as an h1 in the article. The script-drawn
    // menu (main-nav) and the "Generated by" footer are expected to be removed, and root prefixes
    // the stylesheet, menu script and footer image paths.
    return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"https://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<meta http-equiv=\"Content-Type\" content=\"text/xhtml;charset=UTF-8\"/>"
           "<meta name=\"generator\" content=\"Doxygen 1.9.4\"/>"
           "<title>Gadget: " +
           title + "</title><link href=\"" + root +
           "doxygen.css\" rel=\"stylesheet\" type=\"text/css\"/></head><body>"
           "<div id=\"top\"><div id=\"titlearea\"><div id=\"projectname\">Gadget</div></div>"
           "<script type=\"text/javascript\" src=\"" +
           root +
           "menudata.js\"></script><div id=\"main-nav\"></div></div>"
           "<div id=\"doc-content\"><div class=\"header\"><div class=\"headertitle\">"
           "<div class=\"title\">" +
           title + "</div></div></div><div class=\"contents\">" + contents +
           "</div></div><hr class=\"footer\"/><address class=\"footer\">Generated by "
           "<a href=\"https://www.doxygen.org/index.html\"><img src=\"" +
           root + "doxygen.svg\" alt=\"doxygen\"/></a></address></body></html>\n";
}

// The intro textblock and directory table form a list page; the tree expects the linked pages to
// gather under it. The detail-level span carries an inline onclick handler.
QByteArray doxygenDirectory(const QByteArray& intro, const QByteArray& rows) {
    return "<div class=\"textblock\">" + intro +
           "</div><div class=\"directory\"><div class=\"levels\">[detail level "
           "<span onclick=\"toggleLevel(1);\">1</span>]</div><table class=\"directory\">" +
           rows + "</table></div>";
}

// The fold arrow with its toggleFolder onclick comes before the links. The directory table holds
// one such row per entry.
QByteArray doxygenRow(const QByteArray& links) {
    return "<tr><td class=\"entry\"><span class=\"arrow\" onclick=\"toggleFolder('0_')\">"
           "&#9660;</span>" +
           links + "</td><td class=\"desc\"></td></tr>";
}

// Doxygen scatters pages into hashed two-level folders such as d1/d2a. The expected tree has no
// folder nodes and places pages under the list pages that link to them.
void writeDoxygenSite(const QString& root) {
    // Empty contents, yet the test expects "Gadget Documentation" as the first tree node. The
    // README file reference below, which is also empty, is left out.
    writeFile(root, QStringLiteral("index.html"), doxygenPage("", "Gadget Documentation", ""));
    writeFile(root, QStringLiteral("pages.html"),
              doxygenPage("", "Related Pages",
                          doxygenDirectory("Here is a list of all related pages:",
                                           doxygenRow("<a class=\"el\" href=\"d4/d5e/"
                                                      "md__r_e_a_d_m_e.html\">Read me</a>"))));
    writeFile(root, QStringLiteral("annotated.html"),
              doxygenPage("", "Data Structures",
                          doxygenDirectory("Here are the data structures:",
                                           doxygenRow("<a class=\"el\" href=\"d1/d2a/"
                                                      "struct_gadget.html\">Gadget</a>"))));
    // Two rows: the include directory, and gadget.h with a source-code link before the reference
    // link. The tree expects both "gadget.h" (the listing) and "gadget.h File Reference" under
    // File List.
    writeFile(root, QStringLiteral("files.html"),
              doxygenPage("", "File List",
                          doxygenDirectory(
                              "Here is a list of all files:",
                              doxygenRow("<a class=\"el\" href=\"dir_0a1b.html\">include</a>") +
                                  doxygenRow("<a href=\"d7/d8f/gadget_8h_source.html\"><span "
                                             "class=\"icondoc\"></span></a><a class=\"el\" "
                                             "href=\"d7/d8f/gadget_8h.html\">gadget.h</a>"))));
    writeFile(root, QStringLiteral("dir_0a1b.html"),
              doxygenPage("", "include Directory Reference", "<p>Headers of Gadget.</p>"));
    // Three name indexes that repeat gadget_resize. With the search page and the empty README page
    // they make the 5 counted in notDocumentation, and they must not beat the file reference in
    // search.
    for (const char* index : {"functions.html", "globals.html", "classes.html"})
        writeFile(root, QLatin1String(index),
                  doxygenPage("", "Index", "<p>gadget_resize gadget_resize gadget_resize</p>"));
    // Sits in a subfolder, so its root is "../".
    writeFile(root, QStringLiteral("search/all_0.html"),
              doxygenPage("../", "Search", "<p>gadget_resize</p>"));
    // The fold icon of the collapsible diagram; the test expects no PNG data URI in the struct
    // page.
    writeFile(root, QStringLiteral("closed.png"), pictureBytes);
    // 100 by 50, the same size as the iframe that shows it. The embedded picture is expected to
    // keep width="100" height="50".
    writeFile(root, QStringLiteral("d1/d2a/struct_gadget__coll__graph.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
              "<rect width=\"100\" height=\"50\"/></svg>");
    // Referenced by an object element with a path relative to the struct page's own folder, unlike
    // the iframe's "../../" path.
    writeFile(root, QStringLiteral("d1/d2a/struct_gadget__inherit__graph.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    // The dynsection block is hidden by inline style and opened by the trigger image, and the test
    // expects it rewritten as details and summary. The iframe and object pointing at SVG files
    // account for the 2 SVG data URIs. The iframe showing gadget_8h.html is the single
    // picturesLeftOut. The note dl and the link to #a1b2 check alert classes and anchor links.
    writeFile(
        root, QStringLiteral("d1/d2a/struct_gadget.html"),
        doxygenPage("../../", "Gadget Struct Reference",
                    "<div class=\"dynheader\"><img id=\"dynsection-0-trigger\" "
                    "src=\"../../closed.png\" alt=\"+\"/> Collaboration diagram for Gadget:</div>"
                    "<div id=\"dynsection-0-summary\" class=\"dynsummary\"></div>"
                    "<div id=\"dynsection-0-content\" class=\"dyncontent\" "
                    "style=\"display:none;\"><div class=\"center\"><iframe scrolling=\"no\" "
                    "frameborder=\"0\" src=\"../../d1/d2a/struct_gadget__coll__graph.svg\" "
                    "width=\"100\" height=\"50\"><p><b>This browser is not able to show SVG."
                    "</b></p></iframe></div></div>"
                    "<object type=\"image/svg+xml\" data=\"struct_gadget__inherit__graph.svg\">"
                    "</object>"
                    "<iframe src=\"../../d7/d8f/gadget_8h.html\"></iframe>"
                    "<h2 class=\"memtitle\">size</h2><div class=\"memitem\">"
                    "<div class=\"memproto\">int Gadget::size</div><div class=\"memdoc\">"
                    "<p>The size, set by <a class=\"el\" href=\"../../d7/d8f/gadget_8h.html#a1b2\">"
                    "gadget_resize()</a>.</p><dl class=\"section note\"><dt>Note</dt><dd>"
                    "Never negative.</dd></dl></div></div>"));
    // Anchor a1b2 is the target of the struct page's link, and it is expected to survive as an id.
    // The repeated gadget_resize text is what search should rank first.
    writeFile(root, QStringLiteral("d7/d8f/gadget_8h.html"),
              doxygenPage("../../", "gadget.h File Reference",
                          "<a href=\"gadget_8h_source.html\">Go to the source code of this "
                          "file.</a><h2 class=\"groupheader\">Function Documentation</h2>"
                          "<a id=\"a1b2\" name=\"a1b2\"></a><h2 class=\"memtitle\">"
                          "gadget_resize()</h2><p>void gadget_resize(Gadget *g, int size): "
                          "gadget_resize changes the size.</p>"));
    // A listing in Doxygen's line markup. Keywordtype and comment spans are expected to become kt
    // and c, and the "    2" lineno with the following four spaces must stay intact. The fourth
    // line has no anchor element.
    writeFile(root, QStringLiteral("d7/d8f/gadget_8h_source.html"),
              doxygenPage("../../", "gadget.h",
                          "<div class=\"fragment\">"
                          "<div class=\"line\"><a id=\"l00001\" name=\"l00001\"></a><span "
                          "class=\"lineno\">    1</span><span class=\"keyword\">struct</span> "
                          "Gadget {</div>\n"
                          "<div class=\"line\"><a id=\"l00002\" name=\"l00002\"></a><span "
                          "class=\"lineno\">    2</span>    <span class=\"keywordtype\">int</span>"
                          " size; <span class=\"comment\">/* pixels */</span></div>\n"
                          "<div class=\"line\"><a id=\"l00003\" name=\"l00003\"></a><span "
                          "class=\"lineno\">    3</span>};</div>\n"
                          "<div class=\"line\"><span class=\"lineno\">    4</span>void "
                          "gadget_resize(Gadget *g, int size);</div></div>"));
    // Linked from pages.html through a hashed folder path, and expected as "Read me" under Related
    // Pages.
    writeFile(
        root, QStringLiteral("d4/d5e/md__r_e_a_d_m_e.html"),
        doxygenPage("../../", "Read me", "<div class=\"textblock\"><p>Start here.</p></div>"));
    // The page Doxygen writes for a Markdown file it read: a title and nothing else.
    writeFile(root, QStringLiteral("d9/d1f/_r_e_a_d_m_e_8md.html"),
              doxygenPage("../../", "README.md File Reference", ""));
}

// MkDocs (Material theme): the site's navigation in every page, the article in an article
// element, an edit button and permalink marks inside it.
QByteArray mkdocsPage(const QByteArray& root, const QByteArray& title, const QByteArray& article) {
    // Every page repeats the full site navigation, including setup/install/index.html, two folders
    // deep. The Edit button sits inside the article element, so stripping outside the article
    // alone would keep it. The tests check it is removed along with md-nav and the footer.
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"generator\" content=\"mkdocs-1.5.3, mkdocs-material-9.4.6\">"
           "<title>" +
           title +
           " - Sprocket</title></head><body><header class=\"md-header\"><nav>Sprocket</nav>"
           "</header><div class=\"md-container\"><nav class=\"md-nav md-nav--primary\">"
           "<ul class=\"md-nav__list\">"
           "<li><a href=\"" +
           root + "index.html\">Home</a></li><li><a href=\"" + root +
           "setup/install/index.html\">Installing</a></li><li><a href=\"" + root +
           "usage.html\">Usage</a></li><li><a href=\"" + root +
           "api.html\">API</a></li></ul></nav><main class=\"md-main\">"
           "<article class=\"md-content__inner md-typeset\">"
           "<a href=\"https://example.com/edit\" class=\"md-content__button md-icon\">Edit</a>" +
           article +
           "</article></main><footer class=\"md-footer\">Made with Material</footer></div>"
           "</body></html>\n";
}

// The expected tree follows the navigation. The home page is named "Welcome" from its h1 rather
// than "Home" from its title, and setup/install is shown as a "Setup" node holding Installing.
// 404.html and search.html are the 2 counted in notDocumentation.
void writeMkDocsSite(const QString& root) {
    writeFile(root, QStringLiteral("index.html"),
              mkdocsPage("", "Home",
                         "<h1 id=\"welcome\">Welcome<a class=\"headerlink\" "
                         "href=\"#welcome\">\xc2\xb6</a></h1><p>Sprockets turn.</p>"));
    // Two folders deep, so root is "../../".
    writeFile(root, QStringLiteral("setup/install/index.html"),
              mkdocsPage("../../", "Installing", "<h1>Installing</h1><p>pip install.</p>"));
    // The admonition warning is expected to gain alert-warning classes, and the bare table to gain
    // "table table-sm".
    writeFile(root, QStringLiteral("usage.html"),
              mkdocsPage("", "Usage",
                         "<h1>Usage</h1><div class=\"admonition warning\"><p "
                         "class=\"admonition-title\">Warning</p><p>Hot.</p></div>"
                         "<table><tr><th>Key</th><th>Value</th></tr></table>"));
    // "spin()" is the only search hit expected on this site, so the result list must be exactly
    // one name.
    writeFile(root, QStringLiteral("api.html"), mkdocsPage("", "API", "<h1>API</h1><p>spin()</p>"));
    writeFile(root, QStringLiteral("404.html"), mkdocsPage("", "404", "<h1>404</h1>"));
    writeFile(root, QStringLiteral("search.html"), mkdocsPage("", "Search", "<h1>Search</h1>"));
    // Search data beside the pages.
    writeFile(root, QStringLiteral("search/search_index.json"), "{}");
}

// Pages a person wrote: no generator, site furniture around the text, titles only in
// <title> or in an h1 inside main.
void writePlainSite(const QString& root) {
    // Has no main and no h1, so only "Introduction | Example Guide" names it. The test expects
    // "Introduction", with the site name after the bar dropped. The header logo, nav, aside, form,
    // footer and both scripts are the furniture checked as absent, and the fragment link to #more
    // must land on the Details page.
    writeFile(root, QStringLiteral("guide_book/01-intro.html"),
              "<html><head><title>Introduction | Example Guide</title>"
              "<script>track()</script></head><body>"
              "<header><img src=\"logo.png\" alt=\"Example\"></header>"
              "<nav><a href=\"02-details.html\">Next</a></nav>"
              "<aside>Related: nothing</aside>"
              "<p>Read <a href=\"02-details.html#more\">the details</a>.</p>"
              "<form action=\"/search\"><input name=\"q\"></form>"
              "<footer>(c) Example</footer><script>track()</script></body></html>");
    // Its nav sits outside main, so ">Home<" must not reach the article. The onclick attribute and
    // javascript: link inside main test that script hooks are removed from kept text.
    writeFile(root, QStringLiteral("guide_book/02-details.html"),
              "<html><head><title>Details | Example Guide</title></head><body>"
              "<nav>Home</nav><main><h1>Details</h1><h2 id=\"more\">More</h2>"
              "<p onclick=\"steal()\">Text <a href=\"javascript:steal()\">here</a>.</p>"
              "</main></body></html>");
    // Used only by the header image, which is furniture, so no PNG data URI is expected in the
    // article.
    writeFile(root, QStringLiteral("guide_book/logo.png"), pictureBytes);
}

// One imported site: the database path, the importer's report, the stored rows and the loaded node
// tree.
struct Import {
    QString release;
    ImportReport report;
    std::vector<ReleaseRow> rows;
    std::vector<DocumentationObjectPtr> tree;
};

// write must finish filling the source folder before importRelease reads it. The database goes
// next to the source as name plus ".sqlite", for example "sphinx.sqlite". readRows and loadTree
// then read back from that same file, so tests see what was stored, not what the importer held in
// memory.
Import importInto(const QTemporaryDir& dir, const QString& name, void (*write)(const QString&)) {
    const QString source = dir.filePath(name);
    write(source);
    Import result;
    result.release = dir.filePath(name + QStringLiteral(".sqlite"));
    result.report = importRelease(source, result.release);
    result.rows = readRows(result.release);
    result.tree = loadTree(result.release);
    return result;
}

// Keeps the order ReleaseSearch::run returns. Tests take value(0) as the top hit, and value(0) on
// an empty list yields an empty string, so a missing hit fails the comparison instead of crashing.
QStringList searchNames(const std::vector<DocumentationObjectPtr>& roots, const QString& query) {
    QStringList names;
    for (const ReleaseSearch::Result& result : ReleaseSearch::run(roots, query))
        names << result.node->Name;
    return names;
}

} // namespace

class TestPublishGenerators : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs the four imports once for the whole class, and every slot reads the resulting members.
    // If the temporary directory is invalid, QVERIFY returns before any import is made.
    void initTestCase() {
        QVERIFY(mDir.isValid());
        mSphinx = importInto(mDir, QStringLiteral("sphinx"), writeSphinxSite);
        mDoxygen = importInto(mDir, QStringLiteral("doxygen"), writeDoxygenSite);
        mMkDocs = importInto(mDir, QStringLiteral("mkdocs"), writeMkDocsSite);
        mPlain = importInto(mDir, QStringLiteral("plain"), writePlainSite);
    }

    // Pages are named from their titles or headings and ordered by the toctrees that link them.
    void sphinxPagesAreTitledAndOrderedAsTheirContentsSay() {
        QCOMPARE(
            treeLines(mSphinx.tree),
            (QStringList{QStringLiteral("Widgets 2.0 documentation"), QStringLiteral("  Download"),
                         QStringLiteral("Widgets contents"), QStringLiteral("  Glossary"),
                         QStringLiteral("The Widget Library"), QStringLiteral("  Text Services"),
                         QStringLiteral("  regex \u2014 Regular expressions"),
                         QStringLiteral("  _thread \u2014 Low-level threads"),
                         QStringLiteral("  Changelog")}));
        // The four generator pages written in the machinery loop.
        QCOMPARE(mSphinx.report.notDocumentation, 4);
        QCOMPARE(mSphinx.report.machineryFolders, 3);
        QCOMPARE(mSphinx.report.skipped, 0);
        // The numbers follow from the site: 9 written articles, the 4 index or search pages, the 3
        // asset folders, and the single genindex link in the regex page.
        QCOMPARE(importSummary(mSphinx.report),
                 QStringLiteral("Imported 9 pages in 3 categories; left out 4 generator pages "
                                "and 3 generator folders (not documentation); 1 link to pages "
                                "not in the release is left as text."));
        // Paths in details are relative to the source folder.
        QVERIFY(mSphinx.report.details.contains(
            QStringLiteral("Left out genindex-A.html: it is the index of all names, not "
                           "documentation.")));
    }

    // Every article starts with a style block for the lorebook-page class and is wrapped in a div
    // of that class. Furniture, permalink marks, scripts and forms must all be gone.
    void sphinxArticlesKeepTheTextAndLookOfTheirSource() {
        const ReleaseRow& regex =
            rowNamed(mSphinx.rows, QStringLiteral("regex \u2014 Regular expressions"));
        // The article only, its permalink marks and the site's scripts gone.
        for (const char* furniture : {"Table of Contents", "Previous topic", "Quick search",
                                      "Navigation", "Copyright", "\xc2\xb6", "<script", "<form"})
            QVERIFY2(!regex.content.contains(QString::fromUtf8(furniture)), furniture);
        // The page holder and the look every imported page carries.
        QVERIFY(regex.content.startsWith(QStringLiteral("<style>.lorebook-page{")));
        QVERIFY(regex.content.contains(QStringLiteral("<div class=\"lorebook-page\">")));
        // A heading that links to its own page reads as a heading.
        QVERIFY(regex.content.contains(
            QStringLiteral("<h1><code>regex</code> \u2014 Regular expressions</h1>")));
        // The note admonition gains alert alert-info.
        QVERIFY(
            regex.content.contains(QStringLiteral("class=\"admonition note alert alert-info\"")));
        // Code keeps its highlighting and its indentation.
        QVERIFY(regex.content.contains(
            QStringLiteral("\n    <span class=\"k\">return</span> compile")));
        // Only the h2 Functions heading becomes a section. The h1 is the page itself, so it is not
        // listed.
        QCOMPARE(regex.sections, QStringLiteral(R"({"Functions":{}})"));
        QVERIFY(rowNamed(mSphinx.rows, QStringLiteral("Glossary"))
                    .content.contains(QStringLiteral("class=\"docutils align-default table "
                                                     "table-sm\"")));
    }

    // Internal links become lorebook:node/<id>, keeping any fragment. A link to a page that was
    // not imported keeps only its text inside a bare a element.
    void sphinxLinksLandOnTheirSectionsOrReadAsText() {
        const ReleaseRow& regex =
            rowNamed(mSphinx.rows, QStringLiteral("regex \u2014 Regular expressions"));
        // Row ids come from the database, so expected links are built from them and not written as
        // fixed numbers.
        const qint64 glossary = rowNamed(mSphinx.rows, QStringLiteral("Glossary")).id;
        QVERIFY(regex.content.contains(
            QStringLiteral("href=\"lorebook:node/%1#term-pattern\"").arg(glossary)));
        QVERIFY(rowNamed(mSphinx.rows, QStringLiteral("Glossary"))
                    .content.contains(QStringLiteral("id=\"term-pattern\"")));
        // A page whose name begins with "_" is a page.
        QVERIFY(regex.content.contains(
            QStringLiteral("href=\"lorebook:node/%1\"")
                .arg(rowNamed(mSphinx.rows, QStringLiteral("_thread \u2014 Low-level threads"))
                         .id)));
        // The index is not in the release: its link is text, and said so.
        QVERIFY(regex.content.contains(QStringLiteral("<a>the index</a>")));
        QVERIFY(mSphinx.report.details.contains(
            QStringLiteral("library/regex.html: the link to \"../genindex.html\" leads to a page "
                           "that is not in the release; it is left as text.")));
        // The compressed page is linked by its plain name.
        QVERIFY(rowNamed(mSphinx.rows, QStringLiteral("The Widget Library"))
                    .content.contains(
                        QStringLiteral("href=\"lorebook:node/%1\"")
                            .arg(rowNamed(mSphinx.rows, QStringLiteral("Changelog")).id)));
        // The picture is expected inline as a base64 data URI built from pictureBytes, which also
        // requires the importer to detect it as PNG.
        QVERIFY(regex.content.contains(QStringLiteral("src=\"data:image/png;base64,") +
                                       QString::fromLatin1(pictureBytes.toBase64())));
    }

    // The first hit must be the page that documents the name, not a name index that repeats it.
    // For Sphinx the regex page sits three folders down in the source but one level down in the
    // tree.
    void searchFindsAFunctionOnThePageThatDocumentsIt() {
        // Three levels down in the source, one level down in the release: searched.
        QCOMPARE(searchNames(mSphinx.tree, QStringLiteral("compile")).value(0),
                 QStringLiteral("regex \u2014 Regular expressions"));
        QCOMPARE(searchNames(mDoxygen.tree, QStringLiteral("gadget_resize")).value(0),
                 QStringLiteral("gadget.h File Reference"));
        // Compared as a whole list, so the nav text repeated on every MkDocs page must not make
        // other pages match.
        QCOMPARE(searchNames(mMkDocs.tree, QStringLiteral("spin")),
                 QStringList{QStringLiteral("API")});
    }

    // Hashed folders such as d1/d2a produce no nodes, and pages sit under the list pages that link
    // to them.
    void doxygenPagesGatherUnderTheirListsWithoutNumberedFolders() {
        QCOMPARE(treeLines(mDoxygen.tree),
                 (QStringList{
                     QStringLiteral("Gadget Documentation"), QStringLiteral("Related Pages"),
                     QStringLiteral("  Read me"), QStringLiteral("Data Structures"),
                     QStringLiteral("  Gadget Struct Reference"), QStringLiteral("File List"),
                     QStringLiteral("  include Directory Reference"), QStringLiteral("  gadget.h"),
                     QStringLiteral("  gadget.h File Reference")}));
        // The name indexes, the search pages and the page of a file Doxygen had nothing to
        // say about.
        QCOMPARE(mDoxygen.report.notDocumentation, 5);
        // The empty README file reference is left out, while the equally empty index.html is kept
        // as the top node.
        QVERIFY(mDoxygen.report.details.contains(
            QStringLiteral("Left out d9/d1f/_r_e_a_d_m_e_8md.html: it holds nothing but its "
                           "title, and no page links to it.")));
    }

    // Checks the heading, removed furniture, embedded SVG diagrams, the left-out frame, folding
    // without script, note styling, anchor links and listing markup on one struct page and its
    // file pages.
    void doxygenDiagramsAreEmbeddedAndListingsKeepTheirShape() {
        const ReleaseRow& gadget =
            rowNamed(mDoxygen.rows, QStringLiteral("Gadget Struct Reference"));
        QVERIFY(gadget.content.contains(QStringLiteral("<h1>Gadget Struct Reference</h1>")));
        QVERIFY(!gadget.content.contains(QStringLiteral("main-nav")));
        QVERIFY(!gadget.content.contains(QStringLiteral("Generated by")));
        // SVG diagrams, framed or as objects, become pictures; a frame showing a page is left
        // out and listed.
        QCOMPARE(gadget.content.count(QStringLiteral("<img src=\"data:image/svg+xml;base64,")), 2);
        // Kept from the coll graph's iframe size.
        QVERIFY(gadget.content.contains(QStringLiteral("width=\"100\" height=\"50\"")));
        QVERIFY(!gadget.content.contains(QStringLiteral("<iframe")));
        // Only the iframe showing gadget_8h.html is a non-picture. Its detail names the media type
        // that excluded it.
        QCOMPARE(mDoxygen.report.picturesLeftOut, 1);
        QVERIFY2(mDoxygen.report.details.contains(QStringLiteral(
                     "d1/d2a/struct_gadget.html: the picture \"../../d7/d8f/gadget_8h.html\" is "
                     "left out: it is not a picture (application/xhtml+xml).")),
                 qPrintable(mDoxygen.report.details.join(QLatin1Char('\n'))));
        // The folded diagram opens without a script; its fold icon is gone.
        QVERIFY(gadget.content.contains(
            QStringLiteral("<details><summary> Collaboration diagram for Gadget:</summary>"
                           "<div id=\"dynsection-0-content\" class=\"dyncontent\">")));
        // The closed.png fold trigger is dropped rather than embedded.
        QVERIFY(!gadget.content.contains(QStringLiteral("data:image/png")));
        QVERIFY(gadget.content.contains(QStringLiteral("class=\"section note alert alert-info\"")));
        // The link lands on the anchor of the file page.
        const ReleaseRow& file = rowNamed(mDoxygen.rows, QStringLiteral("gadget.h File Reference"));
        // The struct page's link to gadget_8h.html#a1b2 must point at the file reference row's id
        // and keep #a1b2.
        QVERIFY(
            gadget.content.contains(QStringLiteral("href=\"lorebook:node/%1#a1b2\"").arg(file.id)));
        QVERIFY(file.content.contains(QStringLiteral("id=\"a1b2\"")));

        const ReleaseRow& source = rowNamed(mDoxygen.rows, QStringLiteral("gadget.h"));
        // Listing classes are renamed to short ones (keywordtype to kt, comment to c) while the
        // line-number span and its spacing stay intact.
        QVERIFY(source.content.contains(
            QStringLiteral("<span class=\"lineno\">    2</span>    <span "
                           "class=\"kt\">int</span> size; <span class=\"c\">")));
        // The style block must carry the rules that keep a Doxygen listing laid out line by line.
        QVERIFY(ContentStyleCarriesDoxygenCode(source.content));
    }

    // Navigation order defines the tree, and only 404 and search are counted as non-documentation.
    void mkdocsFollowsItsNavigation() {
        QCOMPARE(treeLines(mMkDocs.tree),
                 (QStringList{QStringLiteral("Welcome"), QStringLiteral("  Usage"),
                              QStringLiteral("  API"), QStringLiteral("Setup"),
                              QStringLiteral("  Installing")}));
        QCOMPARE(mMkDocs.report.notDocumentation, 2);
        const ReleaseRow& usage = rowNamed(mMkDocs.rows, QStringLiteral("Usage"));
        // "Edit" must not appear anywhere, so the edit button inside the article element is
        // removed too.
        QVERIFY(!usage.content.contains(QStringLiteral("Edit")));
        QVERIFY(!usage.content.contains(QStringLiteral("Made with Material")));
        QVERIFY(!usage.content.contains(QStringLiteral("md-nav")));
        QVERIFY(usage.content.contains(
            QStringLiteral("class=\"admonition warning alert alert-warning\"")));
        // A table without a class is given one.
        QVERIFY(usage.content.contains(QStringLiteral("<table class=\"table table-sm\">")));
    }

    // Plain pages keep their text but lose the header, nav, aside, form, footer and scripts. The
    // folder becomes a top node named from its folder name.
    void plainPagesLoseTheirFurnitureAndTheSitesName() {
        QCOMPARE(treeLines(mPlain.tree),
                 (QStringList{QStringLiteral("Guide book"), QStringLiteral("  Introduction"),
                              QStringLiteral("  Details")}));
        const ReleaseRow& intro = rowNamed(mPlain.rows, QStringLiteral("Introduction"));
        // "Next" lives in the nav and "data:image/png" would come from the header logo. Neither
        // may remain.
        for (const char* furniture :
             {"Related: nothing", "(c) Example", "track()", "Next", "<input", "data:image/png"})
            QVERIFY2(!intro.content.contains(QLatin1String(furniture)), furniture);
        // A relative link with a fragment becomes a node link keeping #more.
        QVERIFY(intro.content.contains(
            QStringLiteral("Read <a href=\"lorebook:node/%1#more\">the details</a>.")
                .arg(rowNamed(mPlain.rows, QStringLiteral("Details")).id)));
        // Nothing of the source's scripts survives in the article.
        const ReleaseRow& details = rowNamed(mPlain.rows, QStringLiteral("Details"));
        // Both the onclick attribute and the javascript: link call steal(), so any surviving trace
        // fails this check.
        QVERIFY(!details.content.contains(QStringLiteral("steal")));
        QVERIFY(!details.content.contains(QStringLiteral(">Home<")));
        // The listing of the folder's top node shows the pages' own names.
        QVERIFY(rowNamed(mPlain.rows, QStringLiteral("Guide book"))
                    .content.contains(QStringLiteral(">Introduction</a>")));
    }

private:
    // The listing must have gained the highlight class, and the page style must carry both
    // highlight colouring and pre-like white-space for div.fragment lines.
    static bool ContentStyleCarriesDoxygenCode(const QString& content) {
        return content.contains(QStringLiteral("<div class=\"fragment highlight\">")) &&
               content.contains(QStringLiteral(".highlight .k{")) &&
               content.contains(QStringLiteral("div.fragment div.line{white-space:pre"));
    }

    // Holds every source site and database until the test object is destroyed. QTemporaryDir
    // removes its folder at that point by default.
    QTemporaryDir mDir;
    Import mSphinx;
    Import mDoxygen;
    Import mMkDocs;
    Import mPlain;
};

LOREBOOK_TEST_MAIN(TestPublishGenerators)
#include "tst_publish_generators.moc"
