#include "CoreTestMain.h"
#include "Errors.h"
#include "PublishFixtures.h"
#include "ReleaseImport.h"

#include <QTemporaryDir>

using PublishFixtures::loadTree;
using PublishFixtures::treeLines;
using PublishFixtures::writeFile;

namespace {

QByteArray page(const QByteArray& title, const QByteArray& body = "<p>Text.</p>") {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>\n";
}

// A page as DocBook's stylesheets write it, with the book's table of contents when given.
QByteArray docBookPage(const QByteArray& title, const QByteArray& toc = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
           "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
           title +
           "</title><meta name=\"generator\" content=\"DocBook XSL Stylesheets V1.79.2\"/></head>"
           "<body><div class=\"chapter\"><div class=\"titlepage\"><h1 class=\"title\">" +
           title + "</h1></div>" +
           (toc.isEmpty() ? QByteArray()
                          : "<div class=\"toc\"><p><strong>Table of Contents</strong></p>"
                            "<dl class=\"toc\">" +
                                toc + "</dl></div>") +
           "<p>Text of " + title + ".</p></div></body></html>\n";
}

// One entry of a DocBook table of contents, with the entries below it.
QByteArray tocEntry(const char* kind, const QByteArray& href, const QByteArray& title,
                    const QByteArray& below = {}) {
    return "<dt><span class=\"" + QByteArray(kind) + "\"><a href=\"" + href + "\">" + title +
           "</a></span></dt>" +
           (below.isEmpty() ? QByteArray() : "<dd><dl>" + below + "</dl></dd>");
}

// A GTK-like reference: a front page, an overview, a class and the methods only the pages
// link to.
void writeReference(const QString& tree) {
    writeFile(tree, QStringLiteral("index.html"), page("Gadget Reference"));
    writeFile(tree, QStringLiteral("overview.html"),
              page("Overview", "<p>Call <a href=\"method.Widget.show.html\">show</a>.</p>"));
    writeFile(tree, QStringLiteral("class.Widget.html"),
              page("Widget", "<ul><li><a href=\"method.Widget.show.html\">show</a></li>"
                             "<li><a href=\"method.Widget.hide.html\">hide</a></li></ul>"));
    writeFile(tree, QStringLiteral("method.Widget.hide.html"), page("hide"));
    writeFile(tree, QStringLiteral("method.Widget.show.html"), page("show"));
}

QByteArray book(const QByteArray& attributes, const QByteArray& chapters) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<book "
           "xmlns=\"http://www.devhelp.net/book\" "
           "version=\"2\" " +
           attributes + "><chapters>" + chapters + "</chapters><functions/></book>\n";
}

QStringList importedTree(const QString& source, const QString& release,
                         const ImportOptions& options = {}) {
    importRelease(source, release, options);
    return treeLines(loadTree(release));
}

QString importProblem(const QString& source, const QString& release) {
    try {
        importRelease(source, release);
    } catch (const IOError& failure) {
        return failure.message();
    }
    return {};
}

} // namespace

class TestPublishStructure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A Devhelp book of the system's that names the tree as its base gives its chapters as the
    // roots, in its order; a chapter that leads into a page placed already (the front page's
    // "#classes") stands by its name; pages the chapters do not list follow the chapter that
    // shares their name and links to them. Importing the book itself shapes the same.
    void devhelpChaptersShapeTheRelease() {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeReference(tree);
        const QString books = dir.filePath(QStringLiteral("books"));
        writeFile(books, QStringLiteral("gadget/gadget.devhelp2"),
                  book("title=\"Gadget Reference\" name=\"gadget\" link=\"index.html\" base=\"" +
                           tree.toUtf8() + "\"",
                       "<sub name=\"Overview\" link=\"overview.html\"/>"
                       "<sub name=\"Classes\" link=\"index.html#classes\">"
                       "<sub name=\"GadgetWidget\" link=\"class.Widget.html\"/></sub>"));
        const QStringList expected = {
            QStringLiteral("Gadget Reference"), QStringLiteral("Overview"),
            QStringLiteral("Classes"),          QStringLiteral("  Widget"),
            QStringLiteral("    hide"),         QStringLiteral("    show")};
        ImportOptions options;
        options.devhelpBookFolders = {books};
        QCOMPARE(importedTree(tree, dir.filePath(QStringLiteral("folder.sqlite")), options),
                 expected);
        QCOMPARE(importedTree(dir.filePath(QStringLiteral("books/gadget/gadget.devhelp2")),
                              dir.filePath(QStringLiteral("book.sqlite"))),
                 expected);
        // Without the book, the folder decides as it always did: one root.
        QCOMPARE(importedTree(tree, dir.filePath(QStringLiteral("plain.sqlite"))).first(),
                 QStringLiteral("Gadget Reference"));
        QVERIFY(!importedTree(tree, dir.filePath(QStringLiteral("plain.sqlite")))
                     .contains(QStringLiteral("Overview")));
    }

    // A book of one half of a reference that holds two (the C++ reference's C and C++) brings
    // its half only: the folder its chapters share, and its own first page.
    void aBookBringsTheFolderItsChaptersShare() {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("en/c.html"), page("C"));
        writeFile(tree, QStringLiteral("en/c/x.html"), page("X"));
        writeFile(tree, QStringLiteral("en/cpp.html"), page("C++"));
        writeFile(tree, QStringLiteral("en/cpp/y.html"), page("Y"));
        writeFile(tree, QStringLiteral("en/cpp/z.html"), page("Z"));
        writeFile(dir.path(), QStringLiteral("cpp.devhelp2"),
                  book("title=\"C++\" name=\"cpp\" link=\"en/cpp.html\" base=\"tree\"",
                       "<sub name=\"Y\" link=\"en/cpp/y.html\"/>"));
        QCOMPARE(importedTree(dir.filePath(QStringLiteral("cpp.devhelp2")),
                              dir.filePath(QStringLiteral("release.sqlite"))),
                 (QStringList{QStringLiteral("C++"), QStringLiteral("  Z"), QStringLiteral("Y")}));
    }

    // Two books of one tree (the C++ reference's C and C++ halves): each book's first page and
    // then its chapters are roots, the books in the order the front page names them, so no
    // root holds a whole half.
    void severalBooksGiveTheirChaptersAsRoots() {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(
            tree, QStringLiteral("en/index.html"),
            page("Reference", "<p><a href=\"cpp.html\">C++</a> <a href=\"c.html\">C</a></p>"));
        writeFile(tree, QStringLiteral("en/c.html"), page("C"));
        writeFile(tree, QStringLiteral("en/c/io.html"), page("C input/output"));
        writeFile(tree, QStringLiteral("en/c/io/printf.html"), page("printf"));
        writeFile(tree, QStringLiteral("en/cpp.html"), page("C++"));
        writeFile(tree, QStringLiteral("en/cpp/container.html"), page("Containers library"));
        writeFile(tree, QStringLiteral("en/cpp/container/vector.html"), page("std::vector"));
        const QString books = dir.filePath(QStringLiteral("books"));
        writeFile(books, QStringLiteral("c/c.devhelp2"),
                  book("title=\"C\" name=\"c\" link=\"en/c.html\" base=\"" + tree.toUtf8() + "\"",
                       "<sub name=\"Input/output\" link=\"en/c/io.html\"/>"));
        writeFile(
            books, QStringLiteral("cpp/cpp.devhelp2"),
            book("title=\"C++\" name=\"cpp\" link=\"en/cpp.html\" base=\"" + tree.toUtf8() + "\"",
                 "<sub name=\"Containers\" link=\"en/cpp/container.html\"/>"));
        ImportOptions options;
        options.devhelpBookFolders = {books};
        QCOMPARE(importedTree(tree, dir.filePath(QStringLiteral("release.sqlite")), options),
                 (QStringList{QStringLiteral("Reference"), QStringLiteral("C++"),
                              QStringLiteral("Containers library"), QStringLiteral("  std::vector"),
                              QStringLiteral("C"), QStringLiteral("C input/output"),
                              QStringLiteral("  printf")}));
    }

    void bookProblems_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not a book")
            << QByteArray("<html><body/></html>") << QStringLiteral("is not a Devhelp book");
        QTest::newRow("not XML") << QByteArray("<book name=\"x\"") << QStringLiteral("well-formed");
        QTest::newRow("its folder is not there")
            << book("name=\"x\" link=\"index.html\" base=\"missing\"", {})
            << QStringLiteral("is not there");
    }
    void bookProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        writeFile(dir.path(), QStringLiteral("x.devhelp2"), bytes);
        const QString release = dir.filePath(QStringLiteral("release.sqlite"));
        const QString message = importProblem(dir.filePath(QStringLiteral("x.devhelp2")), release);
        QVERIFY2(message.contains(problem), qPrintable(message));
        QVERIFY(!QFile::exists(release));
    }

    // DocBook's front page nests parts and chapters; each part and chapter lists its own.
    // A manual as Texinfo writes it: its front page "index.html" and its general index
    // "Index.html" beside it, which links to every page, every title carrying the manual's name
    // in brackets. The front page heads the manual; the general index is one of its pages.
    void aTexinfoManualKeepsItsFrontPageAndItsNames() {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        // Texinfo heads a node's page with the node's numbered heading, not its title.
        const auto node = [](const QByteArray& name, const QByteArray& heading,
                             const QByteArray& body) {
            return "<!DOCTYPE html><html><head><title>" + name +
                   " (gadget: the widget library)</title></head><body>" + heading + body +
                   "</body></html>\n";
        };
        writeFile(tree, QStringLiteral("index.html"),
                  node("Top", "<h1>gadget: the widget library</h1>",
                       "<ul><li><a href=\"Introduction.html\">Introduction</a></li><li><a "
                       "href=\"Using.html\">Using</a></li><li><a "
                       "href=\"Index.html\">Index</a></li></ul>"));
        writeFile(tree, QStringLiteral("Index.html"),
                  node("Index", "<h2>Index</h2>",
                       "<ul><li><a href=\"Introduction.html\">Introduction</a></li><li><a "
                       "href=\"Using.html\">Using</a></li><li><a "
                       "href=\"Types.html\">Types</a></li></ul>"));
        writeFile(tree, QStringLiteral("Introduction.html"),
                  node("Introduction", "<h2>1 Introduction</h2>", "<p>Text.</p>"));
        writeFile(tree, QStringLiteral("Using.html"),
                  node("Using", "<h2>2 Using</h2>", "<a href=\"Types.html\">Types</a>"));
        writeFile(tree, QStringLiteral("Types.html"),
                  node("Types", "<h3>2.1 Types</h3>", "<p>Text.</p>"));
        const QStringList lines =
            importedTree(tree, dir.filePath(QStringLiteral("release.sqlite")));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.first(), QStringLiteral("gadget: the widget library"));
        for (const char* name : {"Introduction", "Using", "Index", "Types"})
            QVERIFY2(lines.contains(QStringLiteral("  ") + QLatin1String(name)),
                     qPrintable(lines.join(u'|')));
    }

    void docBookContentsShapeTheRelease() {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree, QStringLiteral("index.html"),
                  docBookPage("Gadget Manual",
                              tocEntry("preface", "preface.html", "Preface",
                                       tocEntry("sect1", "intro.html", "1. Introduction")) +
                                  tocEntry("part", "tutorial.html", "I. Tutorial",
                                           tocEntry("chapter", "start.html", "1. Getting Started") +
                                               tocEntry("chapter", "sql.html", "2. SQL"))));
        writeFile(tree, QStringLiteral("preface.html"),
                  docBookPage("Preface", tocEntry("sect1", "intro.html", "1. Introduction")));
        writeFile(tree, QStringLiteral("intro.html"), docBookPage("1. Introduction"));
        writeFile(tree, QStringLiteral("tutorial.html"),
                  docBookPage("I. Tutorial",
                              tocEntry("chapter", "start.html", "1. Getting Started",
                                       tocEntry("sect1", "install.html", "1.1. Installation")) +
                                  tocEntry("chapter", "sql.html", "2. SQL")));
        writeFile(tree, QStringLiteral("start.html"),
                  docBookPage("1. Getting Started",
                              tocEntry("sect1", "install.html", "1.1. Installation")));
        writeFile(tree, QStringLiteral("install.html"), docBookPage("1.1. Installation"));
        writeFile(tree, QStringLiteral("sql.html"), docBookPage("2. SQL"));
        QCOMPARE(
            importedTree(tree, dir.filePath(QStringLiteral("release.sqlite"))),
            (QStringList{QStringLiteral("Gadget Manual"), QStringLiteral("Preface"),
                         QStringLiteral("  1. Introduction"), QStringLiteral("I. Tutorial"),
                         QStringLiteral("  1. Getting Started"),
                         QStringLiteral("    1.1. Installation"), QStringLiteral("  2. SQL")}));
    }
};

LOREBOOK_CORE_TEST_MAIN(TestPublishStructure)
#include "tst_publish_structure.moc"
