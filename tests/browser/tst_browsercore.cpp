/*
 * Exercises the browser's layout, tree, page and window helpers directly: each slot builds its
 * inputs by hand and compares a helper's result with worked values. Data-driven slots pair a _data
 * table with a body that fetches one row and compares it; the others build a small tree with
 * node(), a PageComposer, WindowBounds, or PageFile objects in a temporary directory. The composer
 * tests pin the page text byte for byte, along with the escaping that keeps a colour mode, search
 * text or anchor inside its attribute, script or string. The PageFile tests need a POSIX file
 * system, since they read permission bits with stat and create a symbolic link.
 */
#include "CategoryRows.h"
#include "CoreTestMain.h"
#include "HomeLayout.h"
#include "PageComposer.h"
#include "PageFile.h"
#include "SearchDock.h"
#include "WebLink.h"
#include "WindowBounds.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes a node with the given UTF-8 name. With a parent it is linked both ways, ParentRef upward
// and the parent's Children downward, so the breadcrumb and expandability helpers see a real tree.
// breadcrumbRunsFromHomeToTheNode expects ParentRef not to keep a released parent alive.
DocumentationObjectPtr node(const char* name, const DocumentationObjectPtr& parent = nullptr) {
    auto made = std::make_shared<DocumentationObject>();
    made->Name = QString::fromUtf8(name);
    if (parent) {
        made->ParentRef = parent;
        parent->Children.push_back(made);
    }
    return made;
}

} // namespace

class BrowserCoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Horizontally, the progress bar sits at 234 + (716 - 333) / 2 = 425 in the wide panel and at
    // 234 + (500 - 333) / 2 = 317 in the narrow one. The instructions are inset 20 on each side: x
    // 254, width 716 - 40 = 676. The field is centred at 234 + (716 - 650) / 2 = 267.
    void homeControlsAreCentredOnThePanel_data() {
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("wait");
        QTest::addColumn<QPoint>("progress");
        QTest::addColumn<QRect>("instructions");
        QTest::addColumn<QPoint>("search");
        QTest::newRow("a wide panel")
            << QRect(234, 43, 716, 633) << QRect(234, 321, 716, 38) << QPoint(425, 379)
            << QRect(254, 303, 676, 53) << QPoint(267, 356);
        // The panel is 500 wide and the field 650, so centring would push the field left of the
        // panel; it keeps x 234 instead.
        QTest::newRow("a panel narrower than the field keeps it at its left edge")
            << QRect(234, 43, 500, 400) << QRect(234, 205, 500, 38) << QPoint(317, 263)
            << QRect(254, 187, 460, 53) << QPoint(234, 240);
    }
    // The four sizes are, in order, the wait height, the progress size, the instructions height
    // and the field size, as the expected places show. Vertically, the instructions and field
    // together (53 + 60 = 113) are centred: 43 + (633 - 113) / 2 = 303, and the field starts at
    // 303 + 53 = 356. The narrow panel gives 43 + 287 / 2 = 186.5, taken as 187.
    void homeControlsAreCentredOnThePanel() {
        QFETCH(QRect, panel);
        const HomeLayout::Places places =
            HomeLayout::place(panel, {38, QSize(333, 20), 53, QSize(650, 60)});
        QTEST(places.wait, "wait");
        QTEST(places.progress, "progress");
        QTEST(places.instructions, "instructions");
        QTEST(places.search, "search");
    }

    void searchFieldDocksUnderTheBreadcrumb_data() {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<QRect>("panel");
        // The field (650 x 60 at 267,356) leaves the home panel for the line under the
        // breadcrumb (234,43 716 x 26), first straight up, then to the breadcrumb's width.
        QTest::newRow("the panel fills the window under the field")
            << 676 << QRect(234, 129, 716, 547);
        QTest::newRow("a window too short for the panel leaves it no height")
            << 100 << QRect(234, 129, 716, 0);
    }
    // The breadcrumb's bottom is 43 + 26 = 69. The rise keeps the field's x of 267 and lifts it to
    // y 69, and the docked field then takes the breadcrumb's x and width at that height. The
    // results panel starts under the docked field at 69 + 60 = 129 and runs to the window's
    // bottom: 676 - 129 = 547. In a 100-high window that difference is negative, and the height is
    // held at 0.
    void searchFieldDocksUnderTheBreadcrumb() {
        QFETCH(int, windowHeight);
        const SearchDock::Places places =
            SearchDock::place(QRect(234, 43, 716, 26), QRect(267, 356, 650, 60),
                              QRect(234, 43, 716, 633), windowHeight);
        QCOMPARE(places.rise, QPoint(267, 69));
        QCOMPARE(places.field, QRect(234, 69, 716, 60));
        QTEST(places.panel, "panel");
    }

    // Names are joined root first after a leading Home, separated by ' > '; a top-level node gives
    // just Home > A.
    void breadcrumbRunsFromHomeToTheNode() {
        const auto a = node("A");
        const auto b = node("B", a);
        const auto c = node("C", b);
        QCOMPARE(CategoryRows::getBreadcrumb(*c), QStringLiteral("Home > A > B > C"));
        QCOMPARE(CategoryRows::getBreadcrumb(*a), QStringLiteral("Home > A"));
        // A parent that has been released ends the chain.
        auto orphan = node("D");
        {
            // gone is released at the end of this block, so the orphan's ParentRef no longer
            // reaches a parent and the breadcrumb stops at D.
            const auto gone = node("Gone");
            orphan->ParentRef = gone;
        }
        QCOMPARE(CategoryRows::getBreadcrumb(*orphan), QStringLiteral("Home > D"));
    }

    void sectionsAndExpandability() {
        // Anchor ids are lower case with each space turned into a hyphen, so the double space
        // yields a double hyphen.
        QCOMPARE(sectionAnchorId(QStringLiteral("Event Handlers  Of Note")),
                 QStringLiteral("event-handlers--of-note"));
        const auto leaf = node("Leaf");
        QVERIFY(!CategoryRows::isExpandable(*leaf));
        // A table of contents makes a node expandable even when it is an empty object; having a
        // child does too.
        leaf->TableOfContents = nlohmann::ordered_json::object();
        QVERIFY(CategoryRows::isExpandable(*leaf));
        const auto parent = node("Parent");
        node("Child", parent);
        QVERIFY(CategoryRows::isExpandable(*parent));
        // A section is expandable only when its value is a non-empty array; an empty array or an
        // object is not.
        QVERIFY(CategoryRows::isExpandableSection(nlohmann::ordered_json::parse("[1]")));
        QVERIFY(!CategoryRows::isExpandableSection(nlohmann::ordered_json::parse("[]")));
        QVERIFY(!CategoryRows::isExpandableSection(nlohmann::ordered_json::parse("{\"a\":1}")));

        // Row tags are QVariants holding either a node pointer or a section tag. nodeOf and
        // sectionOf each give null for the other kind and for an unrelated value such as an int. A
        // section tag's id is the anchor id of its title, and its parentRef is locked to reach the
        // owning node.
        const QVariant nodeTag = QVariant::fromValue(parent);
        const QVariant sectionTag =
            QVariant::fromValue(CategoryRows::sectionTag(parent, QStringLiteral("Its Methods")));
        QCOMPARE(CategoryRows::nodeOf(nodeTag), parent);
        QVERIFY(!CategoryRows::sectionOf(nodeTag));
        QVERIFY(!CategoryRows::nodeOf(sectionTag));
        QCOMPARE(CategoryRows::sectionOf(sectionTag)->id, QStringLiteral("its-methods"));
        QCOMPARE(CategoryRows::sectionOf(sectionTag)->parentRef.lock(), parent);
        QVERIFY(!CategoryRows::nodeOf(QVariant(5)));
    }

    void pageFollowsTheTemplateLineForLine() {
        // The header text goes in place of HEAD, and the content goes on its own line after the
        // back-to-top anchor. With no search text, no highlight script is added.
        const PageComposer composer(QByteArrayLiteral("HEAD"));
        const QByteArray page = composer.compose("light", "<p>Body</p>", {});
        const QByteArray expected =
            "<!doctype html>\n"
            "<html lang=\"en\" data-bs-theme=\"light\">\n"
            "  <head>\n"
            "    <meta charset=\"utf-8\">\n"
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "    HEAD\n"
            "    <style>\n"
            "       body {padding:0px}\n"
            "       pre {\n"
            "         background: var(--bs-secondary-bg);\n"
            "         border-radius: var(--bs-border-radius);\n"
            "         border-color: var(--bs-border-color);\n"
            "         padding: 0.5em;\n"
            "       }\n"
            "    </style>\n"
            "  </head>\n"
            "  <body><a id=\"tesseldocs_backtotop\"></a>\n"
            "<p>Body</p>\n"
            "  </body>\n"
            "</html>";
        QCOMPARE(page, expected);
        // 19 newlines means a 20-line template. The page ends at </html> with no newline, as the
        // full comparison above also requires.
        QCOMPARE(PageComposer::pageTemplate().count('\n'), 19);
        QVERIFY(!PageComposer::pageTemplate().endsWith('\n'));
    }

    // The policy comes first, so it governs the page from its head on.
    void headerHoldsPolicyThenStylesheetThenScript() {
        // The script body is wrapped in newlines; the stylesheet is not.
        QCOMPARE(PageComposer::headerText("CSS", "JS"),
                 "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                     PageComposer::contentSecurityPolicy() +
                     "\"><style>CSS</style><script>\nJS\n</script>");
    }

    void placeholdersAreReplacedInOrder() {
        // The header's own mode placeholder is filled; the content's placeholders stay.
        const PageComposer composer("<meta name=\"m\" content=\"%colorMode%\">");
        // The content is filled in last, so its text is never scanned for placeholders. Were it
        // filled first, its %colorMode% would become dark and the count below would be 0 instead
        // of 1.
        const QByteArray page =
            composer.compose("dark", "%colorMode% %header% %content%", QStringLiteral(""));
        QVERIFY(page.contains("<meta name=\"m\" content=\"dark\">"));
        QVERIFY(page.contains("data-bs-theme=\"dark\""));
        QVERIFY(page.contains("\n%colorMode% %header% %content%\n  </body>"));
        QCOMPARE(page.count("%colorMode%"), 1);
    }

    // Mode names match in any case. Auto takes the system's darkness; an explicit Dark or Light
    // ignores it.
    void modeText_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("auto follows a light system") << "Auto" << false << QByteArray("light");
        QTest::newRow("auto follows a dark system") << "auto" << true << QByteArray("dark");
        QTest::newRow("dark beats a light system") << "Dark" << false << QByteArray("dark");
        QTest::newRow("light beats a dark system") << "LIGHT" << true << QByteArray("light");
    }

    void modeText() {
        QFETCH(QString, mode);
        QFETCH(bool, systemDark);
        QFETCH(QByteArray, text);
        QCOMPARE(PageComposer::modeText(mode, systemDark), text);
    }

    void anOddStoredModeCannotLeaveTheAttribute() {
        const PageComposer composer("");
        // The stored mode is HTML-escaped before it enters the attribute: the quote, > and <
        // become entities, so the value can neither close the attribute nor open a tag.
        const QByteArray page = composer.compose("x\"><script>", "", {});
        QVERIFY(page.contains("data-bs-theme=\"x&quot;&gt;&lt;script&gt;\""));
    }

    void highlightScriptFollowsTheContent() {
        const PageComposer composer("");
        // An empty search text ({}) adds no script at all.
        QVERIFY(!composer.compose("light", "<p>x</p>", {}).contains("<script>"));
        // The search text is split at each comma without trimming or dropping empty pieces, so a,
        // b,, gives a, " b", "" and "". The options keep their insertion order, and the marking
        // runs after a 100 ms timeout, reusing window.markInstance once it has been made.
        const QByteArray page = composer.compose("light", "<p>x</p>", QStringLiteral("a, b,,"));
        const QByteArray expected =
            "<p>x</p><script>\n"
            "  (function() {\n"
            "    setTimeout(() => {\n"
            "      let options = {\"keyword\":[\"a\",\" b\",\"\",\"\"],\"mark\":\"span\","
            "\"className\":\"text-bg-warning\",\"separateWordSearch\":true,"
            "\"acrossElements\":true};\n"
            "      if (!window.markInstance) window.markInstance = new Mark(document.body);\n"
            "      window.markInstance.mark(options.keyword, options);\n"
            "    }, 100);\n"
            "  })();\n"
            "</script>\n  </body>";
        QVERIFY2(page.contains(expected), page.constData());
    }

    void searchTextCannotEndTheScript_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("closing tag") << QStringLiteral("</script><b>")
                                     << QByteArray("[\"\\u003c/script\\u003e\\u003cb\\u003e\"]");
        QTest::newRow("quotes and backslash")
            << QStringLiteral("\"'\\") << QByteArray("[\"\\\"'\\\\\"]");
        QTest::newRow("ampersand") << QStringLiteral("a&b") << QByteArray("[\"a\\u0026b\"]");
        QTest::newRow("line separators")
            << QStringLiteral("a\u2028b\u2029") << QByteArray("[\"a\\u2028b\\u2029\"]");
        QTest::newRow("non-ASCII stays") << QStringLiteral("größe")
                                         << QByteArray("[\"gr\xc3\xb6\xc3\x9f"
                                                       "e\"]");
    }

    void searchTextCannotEndTheScript() {
        QFETCH(QString, search);
        QFETCH(QByteArray, json);
        // keyword holds a single element here, since none of these inputs contains a comma.
        const QByteArray safe =
            PageComposer::scriptSafeJson(PageComposer::highlightOptions(search)["keyword"]);
        QCOMPARE(safe, json);
        // What the script reads back is the text typed.
        QCOMPARE(
            QString::fromStdString(nlohmann::json::parse(safe.toStdString())[0].get<std::string>()),
            search);
    }

    void invalidUtf8IsReplacedNotThrown() {
        // A lone invalid byte makes nlohmann's default dump throw; the expected bytes show it
        // replaced, with the text on either side kept.
        nlohmann::ordered_json value = std::string("a\xff"
                                                   "b");
        QByteArray safe;
        QVERIFY_THROWS_NO_EXCEPTION(safe = PageComposer::scriptSafeJson(value));
        QCOMPARE(safe, QByteArray("\"a\xef\xbf\xbd"
                                  "b\""));
    }

    void scrollScriptEscapesTheAnchor() {
        QCOMPARE(PageComposer::scrollIntoViewScript(QStringLiteral("it's-a</script>\\\n")),
                 QStringLiteral("document.getElementById('it\\'s-a\\u003c/script\\u003e\\\\\\n')"
                                ".scrollIntoView();"));
        QCOMPARE(
            PageComposer::scrollIntoViewScript(QStringLiteral("tesseldocs_backtotop")),
            QStringLiteral("document.getElementById('tesseldocs_backtotop').scrollIntoView();"));
    }

    void boundsAreWrittenInTheirOrder() {
        // The fields are left, top, width, height, maximized and minimized, and the JSON keeps
        // that key order. left and top print as integers while width prints 950.0, so width and
        // height are floating point.
        WindowBounds bounds{10, -20, 950, 675.5, true, false};
        QCOMPARE(QString::fromStdString(bounds.toJson().dump()),
                 QStringLiteral("{\"left\":10,\"top\":-20,\"width\":950.0,\"height\":675.5,"
                                "\"maximized\":true,\"minimized\":false}"));
        // Reading the serialiser's own output back yields the same values.
        const auto back =
            WindowBounds::fromJsonText(QString::fromStdString(bounds.toJson().dump()));
        QVERIFY(back);
        QCOMPARE(back->left, 10);
        QCOMPARE(back->top, -20);
        QCOMPARE(back->width, 950.0);
        QCOMPARE(back->height, 675.5);
        QVERIFY(back->maximized);
    }

    // fromJsonText yields nothing unless the text parses as an object with all four of left, top,
    // width and height as numbers. maximized is optional, and a non-boolean value is read as false
    // rather than rejecting the bounds.
    void unusableStoredBoundsAreIgnored_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("complete") << R"({"left":1,"top":2,"width":3,"height":4})" << true << false;
        QTest::newRow("maximized")
            << R"({"left":1,"top":2,"width":3,"height":4,"maximized":true})" << true << true;
        QTest::newRow("maximized not a boolean")
            << R"({"left":1,"top":2,"width":3,"height":4,"maximized":"yes"})" << true << false;
        QTest::newRow("not JSON") << "{left:1" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("an array") << "[1,2,3,4]" << false << false;
        QTest::newRow("missing height") << R"({"left":1,"top":2,"width":3})" << false << false;
        QTest::newRow("text for a number")
            << R"({"left":"1","top":2,"width":3,"height":4})" << false << false;
    }

    void unusableStoredBoundsAreIgnored() {
        QFETCH(QString, text);
        QFETCH(bool, usable);
        QFETCH(bool, maximized);
        const auto bounds = WindowBounds::fromJsonText(text);
        QCOMPARE(bounds.has_value(), usable);
        if (bounds)
            QCOMPARE(bounds->maximized, maximized);
    }

    void windowIsKeptOnADisplay_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QList<QRect>>("displays");
        QTest::addColumn<QRect>("result");
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        const QRect below(0, 1080, 1920, 1080);
        QTest::newRow("inside the first display is kept")
            << QRect(100, 100, 950, 675) << QList<QRect>{left, right} << QRect(100, 100, 950, 675);
        QTest::newRow("inside a later display is kept")
            << QRect(2000, 100, 950, 675) << QList<QRect>{left, right}
            << QRect(2000, 100, 950, 675);
        // The frame lies right of both displays. The right one, spanning 1920 to 3200, is nearer,
        // and the frame moves left until its right edge meets 3200: x = 3200 - 950 = 2250.
        QTest::newRow("on a vanished display comes to the nearest")
            << QRect(4000, 100, 950, 675) << QList<QRect>{left, right}
            << QRect(3200 - 950, 100, 950, 675);
        // A frame larger than the chosen display is cut to that display's size and placed at its
        // corner.
        QTest::newRow("larger than the nearest display shrinks to fit")
            << QRect(3500, -300, 1600, 1400) << QList<QRect>{left, right}
            << QRect(1920, 0, 1280, 1024);
        // The frame's centre x is 1500 + 475 = 1975. The displays' centres are 960 and 2560,
        // distances of 1015 and 585, so the right display wins and the frame moves to its left
        // edge at 1920.
        QTest::newRow("straddling two displays goes to the nearer centre")
            << QRect(1500, 100, 950, 675) << QList<QRect>{left, right}
            << QRect(1920, 100, 950, 675);
        // The frame's centre y is -900 + 337.5 = -562.5, nearer the display at y 0 than the one at
        // 1080, so the frame is moved down to y 0.
        QTest::newRow("above every display is pulled down")
            << QRect(200, -900, 950, 675) << QList<QRect>{below, left} << QRect(200, 0, 950, 675);
        // The frame's centre is exactly (1920, 1080), which is 960 across and 540 up or down from
        // both displays' centres. The first listed display, below, is kept, and the frame moves
        // inside it to x 970, y 1080.
        QTest::newRow("equal distances keep the earlier display")
            << QRect(1920 - 475, 1080 - 300, 950, 600) << QList<QRect>{below, left}
            << QRect(1920 - 950, 1080, 950, 600);
        // With no displays, the frame is returned as given.
        QTest::newRow("no display changes nothing")
            << QRect(5, 5, 950, 675) << QList<QRect>{} << QRect(5, 5, 950, 675);
    }

    void windowIsKeptOnADisplay() {
        QFETCH(QRect, frame);
        QFETCH(QList<QRect>, displays);
        QFETCH(QRect, result);
        QCOMPARE(moveToNearestDisplay(frame, displays), result);
    }

    // http and https count in any case. Other schemes, file addresses, relative names and a
    // lookalike scheme do not. The last row records that a bare http with no colon still counts.
    void webLinks_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << "http://example.com/" << true;
        QTest::newRow("https in capitals") << "HTTPS://example.com/" << true;
        QTest::newRow("mail") << "mailto:someone@example.com" << false;
        QTest::newRow("page file") << "file:///tmp/com.tesselware.docs/index.html" << false;
        QTest::newRow("relative") << "other.html" << false;
        QTest::newRow("scheme lookalike") << "httpx://example.com" << false;
        QTest::newRow("bare word http") << "http" << true;
    }

    void webLinks() {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(isWebLink(address), web);
    }

    // Both PageFiles share the one subfolder made in the given directory, and each gets its own
    // .html file name.
    void pageFolderIsPrivateAndEveryWindowHasItsOwnFile() {
        QTemporaryDir temp;
        PageFile first(temp.path());
        PageFile second(temp.path());
        QVERIFY2(first.isValid(), qPrintable(first.errorString()));
        QVERIFY(second.isValid());
        QCOMPARE(first.folderPath(), temp.filePath(QStringLiteral("com.tesselware.docs")));
        QCOMPARE(second.folderPath(), first.folderPath());
        QVERIFY(first.filePath() != second.filePath());
        QVERIFY(first.filePath().endsWith(QLatin1String(".html")));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(first.folderPath()).constData(), &info), 0);
        // Only the permission bits are compared: the folder must be private to its owner, 0700.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));

        QVERIFY(first.write("<p>one</p>"));
        QVERIFY(second.write("<p>two</p>"));
        // Writing again replaces the file's whole content, so only the last text is read back, not
        // an append of both.
        QVERIFY(first.write("<p>1</p>"));
        QFile file(first.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<p>1</p>"));
    }

    // The one file: address a page may lead the viewer to is its own page file.
    void onlyThePageFileIsThePagesAddress() {
        QTemporaryDir temp;
        // Characters an address writes otherwise than the path.
        const QString folder = temp.filePath(QStringLiteral("odd %41 name#?"));
        QVERIFY(QDir().mkpath(folder));
        PageFile page(folder);
        QVERIFY(page.isValid());
        // A fragment does not change which file an address names, so the anchored address still
        // counts.
        QUrl withAnchor = page.url(7);
        withAnchor.setFragment(QStringLiteral("usage"));
        // A path that goes up through the parent and back into the folder names the same file.
        const QUrl roundabout = QUrl::fromLocalFile(
            page.folderPath() + QStringLiteral("/../") + QFileInfo(page.folderPath()).fileName() +
            QLatin1Char('/') + QFileInfo(page.filePath()).fileName());
        // A file address carrying a host is not taken for the local page file.
        QUrl onAHost = page.url();
        onAHost.setHost(QStringLiteral("example.com"));
        const QList<std::pair<QUrl, bool>> cases = {
            {page.url(), true},
            {withAnchor, true},
            {roundabout, true},
            {QUrl::fromLocalFile(page.folderPath() + QStringLiteral("/missing.html")), false},
            {QUrl::fromLocalFile(QStringLiteral("/etc/hostname")), false},
            {onAHost, false},
            {QUrl(QStringLiteral("https://example.com") + page.filePath()), false},
        };
        // Only addresses that name this page's own file count. Another file in the same folder,
        // any other path, a host, or a web address ending in the file's path do not.
        for (const auto& [url, own] : cases)
            QVERIFY2(page.isPageAddress(url) == own, qPrintable(url.toString()));
        // A PageFile whose folder could not be set up recognises no address, not even one naming
        // another page's file.
        QVERIFY(!PageFile(QStringLiteral("/nonexistent/folder")).isPageAddress(page.url()));
    }

    // Whose folder may be used is PrivateFolder's to decide (tested there); here only that the
    // page file goes where it says.
    void aLinkInPlaceOfThePageFolderIsNotFollowed() {
        QTemporaryDir temp;
        QTemporaryDir elsewhere;
        const QString path = temp.filePath(QStringLiteral("com.tesselware.docs"));
        // A symbolic link stands where the page folder would be made, pointing at another
        // temporary directory.
        QVERIFY(QFile::link(elsewhere.path(), path));
        PageFile page(temp.path());
        QVERIFY(page.isValid());
        // The PageFile does not use the link: its folder is elsewhere, its file is not in the
        // link's target, and the target stays empty.
        QVERIFY(page.folderPath() != path);
        QVERIFY(QFileInfo(page.filePath()).canonicalPath() !=
                QFileInfo(elsewhere.path()).canonicalFilePath());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }
};

LOREBOOK_CORE_TEST_MAIN(BrowserCoreTest)
#include "tst_browsercore.moc"
