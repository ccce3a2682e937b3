// Where the browser window goes: the navigator's sequences, carried out by a window model that
// keeps only what the navigator asks of a window (the panel shown, the scroll offset, the query).
#include "BrowserNavigator.h"
#include "CategoryRows.h"
#include "CoreTestMain.h"
#include "KeyCodes.h"
#include "SettingsMenu.h"

#include <QSet>

namespace {

using Nav = BrowserNavigator;

// Builds a node with an ID, a name and page content, linked to its parent both ways like the tree
// the navigator walks. Guide is given empty content, and the sequences treat it as a node without
// a page.
DocumentationObjectPtr node(qint64 id, const QString& name, const QByteArray& content,
                            const DocumentationObjectPtr& parent = nullptr) {
    auto made = std::make_shared<DocumentationObject>();
    made->ID = id;
    made->Name = name;
    made->setContent(content);
    if (parent) {
        made->ParentRef = parent;
        parent->Children.push_back(made);
    }
    return made;
}

// Guide (no page) > Alpha (sections "Getting Started", "Usage") > Deep; Guide > Beta; Broken,
// whose page the release can no longer give.
struct Release {
    // Members are initialised in declaration order, and each child's initialiser reads an earlier
    // member as its parent, so this order must hold. IDs 1 to 5 are what the SavePlace lines
    // print, for example place 2 for Alpha.
    DocumentationObjectPtr guide = node(1, QStringLiteral("Guide"), {});
    DocumentationObjectPtr alpha = node(2, QStringLiteral("Alpha"), "<p>alpha</p>", guide);
    DocumentationObjectPtr deep = node(3, QStringLiteral("Deep"), "<p>deep</p>", alpha);
    DocumentationObjectPtr beta = node(4, QStringLiteral("Beta"), "<p>beta</p>", guide);
    // Broken has no parent, so it sits outside Guide's tree; the sequences mark it unreadable with
    // gone.
    DocumentationObjectPtr broken = node(5, QStringLiteral("Broken"), "<p>gone</p>");

    Release() {
        // Alpha's two sections; their anchor ids, getting-started and usage, are what the scroll
        // lines expect.
        alpha->TableOfContents =
            nlohmann::ordered_json::parse(R"({"Getting Started": {}, "Usage": []})");
    }
    // A linear search over the five nodes. An unknown name, or the empty rest of a bare verb,
    // gives null.
    DocumentationObjectPtr byName(const QString& name) const {
        for (const auto& each : {guide, alpha, deep, beta, broken})
            if (each->Name == name)
                return each;
        return nullptr;
    }
};

// A target is either a node, printed by name or as nothing when null, or a panel, printed by its
// integer value; switch to panel 3 in the tables is therefore a Panel whose value is 3.
QString targetName(const Nav::Target& target) {
    if (const auto* node = std::get_if<DocumentationObjectPtr>(&target))
        return *node ? (*node)->Name : QStringLiteral("nothing");
    return QStringLiteral("panel %1").arg(int(std::get<Nav::Panel>(target)));
}

// Carries out the navigator's commands as the window does, on a model of its state, and
// writes each command as a short line.
class WindowModel {
public:
    // The navigator reaches the window only through these callbacks, which read the model's own
    // state. The offset is reported only while the viewer shows and is 0 otherwise. The body's
    // start step calls into them only after every member below has its initial value.
    explicit WindowModel(const Release& release)
        : release(release),
          navigator(
              {.readPage = [this](const DocumentationObject& page) -> std::optional<QByteArray> {
                   // Each read of the release is counted, so aSwitchReadsThePageOnce can tell how
                   // often a page was read.
                   ++reads;
                   // A node marked by a gone step can no longer be read, as when the release has
                   // lost its page.
                   if (unreadable.contains(page.ID))
                       return std::nullopt;
                   return page.Content();
               },
               .shownPanel = [this] { return panel; },
               .scrollOffset = [this] { return panel == Nav::Panel::Viewer ? offset : 0; },
               .searchText = [this] { return query; }}) {
        // The tree is there: the history starts at home.
        step(QStringLiteral("start"));
    }

    // Runs one step of a sequence; the lines of the commands it gave.
    QStringList step(const QString& step) {
        // The verb is the text before the first space. rest keeps everything after it, spaces
        // included, as in section Alpha/Getting Started or resume 2 300.
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        QStringList lines;
        if (verb == QLatin1String("choose")) {
            // A chosen row arrives as the node itself in a QVariant, the way the tree hands over
            // its rows.
            lines = run(navigator.rowChosen(QVariant::fromValue(release.byName(rest))));
        } else if (verb == QLatin1String("section")) {
            // section NODE/TITLE: the tag is built from the title, and the navigator scrolls to
            // the anchor id made from it.
            const QString nodeName = rest.section(QLatin1Char('/'), 0, 0);
            lines = run(navigator.rowChosen(QVariant::fromValue(
                CategoryRows::sectionTag(release.byName(nodeName), rest.section(u'/', 1)))));
        } else if (verb == QLatin1String("quietly")) {
            // The guard lives to the end of this branch, so the selection below counts as one the
            // window made itself; the table expects it to give no commands.
            const Nav::QuietSelection quiet(navigator);
            lines = run(navigator.rowChosen(QVariant::fromValue(release.byName(rest))));
        } else if (verb == QLatin1String("parent")) {
            // The Left key on a row: the parent's row is selected, and shown afresh.
            navigator.forgetShownPage();
            // With the shown page forgotten, choosing the parent's row loads that page anew rather
            // than only scrolling.
            lines = run(navigator.rowChosen(QVariant::fromValue(release.byName(rest))));
        } else if (verb == QLatin1String("link")) {
            // link NODE#ANCHOR. Without a #, the anchor is empty, which the tables use for a link
            // to a page's top.
            lines = run(navigator.linkFollowed(release.byName(rest.section(u'#', 0, 0)),
                                               rest.section(u'#', 1)));
        } else if (verb == QLatin1String("result")) {
            // result NODE#SECTION opens a search result, at a section when one follows the #.
            lines = run(navigator.openSearchResult(release.byName(rest.section(u'#', 0, 0)),
                                                   rest.section(u'#', 1)));
        } else if (verb == QLatin1String("search")) {
            // Enter in the field: the first docks it, later ones switch to the results.
            query = rest;
            // docked records whether the field has left the home panel; only the first search asks
            // for FieldDocks.
            lines = run(navigator.searchEntered(docked ? Nav::SearchEntry::ShowResults
                                                       : Nav::SearchEntry::FieldDocks));
            if (!docked) {
                docked = true;
                // The window starts the search only once the docking has ended, so the model
                // appends RunSearch itself, and only that once.
                lines << run({Nav::RunSearch{}}); // once the field has docked
            }
        } else if (verb == QLatin1String("type")) {
            query = rest;
            // The query is set before queryEdited because the navigator reads it back through
            // searchText.
            lines = run(navigator.queryEdited());
        } else if (verb == QLatin1String("back")) {
            lines = run(navigator.goBack());
        } else if (verb == QLatin1String("forward")) {
            lines = run(navigator.goForward());
        } else if (verb == QLatin1String("home")) {
            lines = run(navigator.goHome());
        } else if (verb == QLatin1String("halfway")) {
            // Every switch under way reaches its middle.
            while (!switches.empty()) {
                // Switches are reached oldest first. A command run at a middle may start another
                // switch, which this loop then reaches too.
                const Nav::Target target = switches.front();
                switches.erase(switches.begin());
                lines << run(navigator.panelSwitchReached(target));
            }
        } else if (verb == QLatin1String("loaded")) {
            // "loaded late": the end of the load before the last one, reported late (a busy
            // machine); else the end of the last load asked for.
            lines =
                run(navigator.pageLoaded(rest == QLatin1String("late") ? lastLoad - 1 : lastLoad));
        } else if (verb == QLatin1String("answered")) {
            // Enter while the results of the query show already.
            lines = run(navigator.searchEntered(Nav::SearchEntry::ResultsShown));
        } else if (verb == QLatin1String("scrolled")) {
            // Only the model's offset changes and no command is given; the navigator reads the
            // offset through scrollOffset.
            offset = rest.toDouble();
        } else if (verb == QLatin1String("gone")) {
            // From here on, readPage returns nothing for this node.
            unreadable.insert(release.byName(rest)->ID);
        } else if (verb == QLatin1String("resume")) {
            // "resume PANEL OFFSET": the tab comes to the front again, as it was left.
            lines = run(navigator.resume(Nav::Panel(rest.section(u' ', 0, 0).toInt()),
                                         rest.section(u' ', 1).toDouble()));
        } else if (verb == QLatin1String("start")) {
            // The tree is there; "start NODE#SECTION": the reader left the release there.
            const QString nodeName = rest.section(u'#', 0, 0);
            // The node and section are split at the #. The bare start run by the constructor
            // passes a null node and an empty section, leaving nothing to go back to.
            lines = run(navigator.start(release.byName(nodeName), rest.section(u'#', 1)));
        } else {
            // An unknown verb, such as a misspelt table entry, stops the test run.
            qFatal("unknown step %s", qPrintable(step));
        }
        return lines;
    }
    // A step, then every switch it started to its middle and every page it loaded to its end.
    QStringList open(const QString& what) {
        // open() is how the before column runs steps not marked with !: the step itself, then
        // every switch's middle, then the end of the last load.
        QStringList lines = step(what);
        lines << step(QStringLiteral("halfway"));
        // An end of load is reported only if some line started a load. A rerender line does not
        // contain that word, so no end is sent after one.
        if (lines.join(u' ').contains(QLatin1String("load ")))
            lines << step(QStringLiteral("loaded"));
        return lines;
    }

    // The Release must outlive the model, which keeps only a reference to it.
    const Release& release;
    Nav navigator;
    // The panel the model shows, changed by the commands that show one; the navigator reads it
    // through shownPanel.
    Nav::Panel panel = Nav::Panel::Home;
    // The viewer's scroll offset. A load of a new address resets it to 0, and a rerender keeps it.
    double offset = 0;
    QString query;
    // Whether the search field has docked, which decides what Enter in the field asks for.
    bool docked = false;
    // IDs of nodes whose page readPage can no longer give.
    QSet<qint64> unreadable;
    int reads = 0;
    // Switches started but not yet at their middle, oldest first.
    std::vector<Nav::Target> switches;
    // The row last selected, or null after row none.
    DocumentationObjectPtr selected;
    DocumentationObjectPtr loaded;
    // The number of the last LoadPage, which loaded steps use to report its end.
    quint64 lastLoad = 0;
    // The node ID of the last SavePlace, or -1 before any.
    qint64 savedPlace = -1;

private:
    // Carries out the commands in order; a command that prints nothing, such as HistoryMoved,
    // leaves no line.
    QStringList run(const Nav::Commands& commands) {
        QStringList lines;
        for (const Nav::Command& command : commands)
            if (const QString line = carryOut(command); !line.isEmpty())
                lines << line;
        return lines;
    }
    // Each command kind updates the model as the window would and returns the line the tables
    // compare; the checks run in a fixed order over the command variant.
    QString carryOut(const Nav::Command& command) {
        if (const auto* select = std::get_if<Nav::SelectRow>(&command)) {
            selected = select->node;
            return QStringLiteral("row ") + (selected ? selected->Name : QStringLiteral("none"));
        }
        if (const auto* to = std::get_if<Nav::SwitchPanel>(&command)) {
            switches.push_back(to->target);
            return QStringLiteral("switch to ") + targetName(to->target);
        }
        // A LoadPage always shows the viewer. sameAddress marks a re-render of the page already
        // there, which keeps the scroll offset, while a load of a new address starts at offset 0.
        if (const auto* load = std::get_if<Nav::LoadPage>(&command)) {
            loaded = load->node;
            lastLoad = load->load;
            panel = Nav::Panel::Viewer;
            QString line =
                (load->sameAddress ? QStringLiteral("rerender ") : QStringLiteral("load ")) +
                load->node->Name;
            // Only the page read from the release is composed, never another.
            if (load->content != load->node->Content())
                line += QStringLiteral(" with the wrong content");
            offset = load->sameAddress ? offset : 0;
            return line;
        }
        // The page is already loaded behind another panel, so only the panel changes.
        if (const auto* reveal = std::get_if<Nav::RevealPage>(&command)) {
            panel = Nav::Panel::Viewer;
            return QStringLiteral("reveal ") + reveal->node->Name;
        }
        if (const auto* home = std::get_if<Nav::ShowHome>(&command)) {
            panel = Nav::Panel::Home;
            return QStringLiteral("home") +
                   (home->node ? QLatin1Char(' ') + home->node->Name : QString());
        }
        if (const auto* show = std::get_if<Nav::ShowPanel>(&command)) {
            panel = show->panel;
            return QStringLiteral("panel %1").arg(int(show->panel));
        }
        // The search runs with the model's current query and shows the results panel.
        if (std::holds_alternative<Nav::RunSearch>(command)) {
            panel = Nav::Panel::SearchResults;
            return QStringLiteral("search ") + query;
        }
        if (const auto* set = std::get_if<Nav::SetQuery>(&command)) {
            query = set->query;
            return QStringLiteral("query ") + set->query;
        }
        // Scrolling to an anchor leaves the model's offset unchanged.
        if (const auto* scroll = std::get_if<Nav::ScrollToAnchor>(&command))
            return QStringLiteral("scroll #") + scroll->anchor;
        if (const auto* scroll = std::get_if<Nav::ScrollToOffset>(&command)) {
            // Scrolling to an offset sets it, so leaving the page later reports that offset.
            offset = scroll->offset;
            return QStringLiteral("scroll %1").arg(scroll->offset);
        }
        if (std::holds_alternative<Nav::DismissFindBar>(command))
            return QStringLiteral("dismiss find");
        // Prints the node ID, followed by #section when a section is given, as in place 2#usage.
        if (const auto* place = std::get_if<Nav::SavePlace>(&command)) {
            savedPlace = place->node;
            return QStringLiteral("place %1").arg(place->node) +
                   (place->section.isEmpty() ? QString() : QLatin1Char('#') + place->section);
        }
        return {}; // HistoryMoved: the buttons are checked through canGoBack/canGoForward
    }
};

// One row of sequences(): see its columns.
void sequence(const char* name, const char* before, const char* step, const char* commands,
              const char* shown, const char* history) {
    // Adds one row to the table, with the columns in the order sequences_data declares them.
    QTest::newRow(name) << QString::fromUtf8(before) << QString::fromUtf8(step)
                        << QString::fromUtf8(commands) << QString::fromUtf8(shown)
                        << QString::fromUtf8(history);
}

} // namespace

class NavigatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row runs its before steps on a fresh window model, then compares one step's commands
    // joined with ' | ', the name of the node shown afterwards, and the history marks. In the
    // first row, choosing Alpha notes place 2, selects its row and starts a switch. The page loads
    // only at the switch's middle, so nothing is shown yet, and home lies behind it, so back is
    // possible. Panels print as 1 for home, 2 for the viewer and 3 for the results, as the resume
    // rows show.
    void sequences_data() {
        // Steps before, each opened to its end (open()) unless marked "!".
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("step"); // the step whose commands are compared
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("shown");   // the page shown afterwards; "" for none
        QTest::addColumn<QString>("history"); // "<" can go back, ">" can go forward

        sequence("choose a row: read, noted, selected, switched", "", "choose Alpha",
                 "place 2 | row Alpha | switch to Alpha", "", "<");
        sequence("halfway the page loads", "!choose Alpha", "halfway", "row Alpha | load Alpha",
                 "Alpha", "<");
        sequence("a node without a page shows home with its path", "", "choose Guide",
                 "place 1 | row Guide | switch to Guide", "", "<");
        sequence("...and halfway", "!choose Guide", "halfway", "row Guide | home Guide", "", "<");
        // A second choice of the row already shown only scrolls to the template's back-to-top
        // anchor; nothing is reloaded or noted.
        sequence("the same row again: back to the top, no reload", "choose Alpha", "choose Alpha",
                 "scroll #tesseldocs_backtotop", "Alpha", "<");
        sequence("a section of the page shown: only a scroll", "choose Alpha",
                 "section Alpha/Getting Started",
                 "place 2#getting-started | scroll #getting-started", "Alpha", "<");
        sequence("the same row after a section: only a scroll", "choose Alpha;section Alpha/Usage",
                 "choose Alpha", "scroll #tesseldocs_backtotop", "Alpha", "<");
        sequence("a section of another page loads it, never scrolling the page it leaves",
                 "choose Beta", "section Alpha/Usage", "place 2#usage | load Alpha", "Alpha", "<");
        sequence("...the scroll after the load", "choose Beta;!section Alpha/Usage", "loaded",
                 "scroll #usage", "Alpha", "<");
        sequence("a section of the page behind the results brings it forward",
                 "choose Alpha;search alpha", "section Alpha/Usage",
                 "place 2#usage | reveal Alpha | scroll #usage", "Alpha", "<");
        sequence("the parent's row shows its page afresh", "choose Deep", "parent Alpha",
                 "place 2 | row Alpha | switch to Alpha", "", "<");
        sequence("a link to a deep node", "choose Beta", "link Deep#details",
                 "place 3#details | row Deep | switch to Deep", "", "<");
        sequence("...scrolls to its anchor once loaded", "choose Beta;!link Deep#details;!halfway",
                 "loaded", "scroll #details", "Deep", "<");
        // The link has started a switch to Deep that has not reached its middle. The load that
        // ends is still Alpha's, so the anchor waiting for Deep is not spent on it.
        sequence("the end of a load abandoned meanwhile does not take the scroll",
                 "choose Alpha;!link Deep#details", "loaded", "", "", "<");
        sequence("...the page it waits for does",
                 "choose Alpha;!link Deep#details;!loaded;!halfway", "loaded", "scroll #details",
                 "Deep", "<");
        // loaded late reports the end of the load before the last. Its number no longer matches,
        // so it scrolls nothing, and the next row shows the scroll still waiting for Deep.
        sequence("the end of the page left, reported after the next load started, scrolls nothing",
                 "choose Alpha;!link Deep#details;!halfway", "loaded late", "", "Deep", "<");
        sequence("...the page it waits for still takes the scroll",
                 "choose Alpha;!link Deep#details;!halfway;!loaded late", "loaded",
                 "scroll #details", "Deep", "<");
        sequence("a section's end of load: not the page left", "choose Beta;!section Alpha/Usage",
                 "loaded late", "", "Alpha", "<");
        sequence("a link within the page shown: only a scroll", "choose Alpha", "link Alpha#usage",
                 "place 2#usage | scroll #usage", "Alpha", "<");
        sequence("a link to the top of the page behind the results: shown afresh",
                 "choose Alpha;search alpha", "link Alpha", "place 2 | row Alpha | switch to Alpha",
                 "", "<");
        sequence("back from a page to home", "choose Alpha", "back",
                 "dismiss find | row none | home", "", ">");
        // The offset 640 read as Alpha was left comes back with it. Going back reopens Alpha
        // through a switch, and the next row scrolls to 640 once Alpha has loaded.
        sequence("back to a page at its offset", "choose Alpha;scrolled 640;choose Beta", "back",
                 "dismiss find | place 2 | row Alpha | switch to Alpha", "", "<>");
        sequence("...which scrolls there once loaded",
                 "choose Alpha;scrolled 640;choose Beta;!back;!halfway", "loaded", "scroll 640",
                 "Alpha", "<>");
        sequence("forward again", "choose Alpha;choose Beta;back", "forward",
                 "dismiss find | place 4 | row Beta | switch to Beta", "", "<");
        sequence("back within the same page: only a scroll",
                 "choose Alpha;scrolled 300;link Alpha#usage", "back",
                 "dismiss find | place 2 | scroll 300", "Alpha", "<>");
        sequence("nowhere to go back to", "", "back", "", "", "");
        sequence("home from a page: the page is left, and noted", "choose Alpha", "home",
                 "dismiss find | row none | home", "", "<");
        sequence("...back returns to the page", "choose Alpha;home", "back",
                 "dismiss find | place 2 | row Alpha | switch to Alpha", "", "<>");
        sequence("the first search docks the field and notes the results", "", "search alpha",
                 "search alpha", "", "<");
        sequence("a later search switches to the results and searches at halfway",
                 "search alpha;choose Beta", "search beta", "switch to panel 3", "Beta", "<");
        sequence("...halfway", "search alpha;choose Beta;!search beta", "halfway",
                 "panel 3 | search beta", "Beta", "<");
        sequence("a search result opens afresh, even the page shown before",
                 "choose Alpha;search alpha", "result Alpha",
                 "place 2 | row Alpha | switch to Alpha", "", "<");
        sequence("a search result at its section", "search alpha", "result Alpha#usage",
                 "place 2#usage | row Alpha | switch to Alpha", "", "<");
        sequence("...scrolls to the section once loaded",
                 "search alpha;!result Alpha#usage;!halfway", "loaded", "scroll #usage", "Alpha",
                 "<");
        // Back from a result returns to the results: the query is set again, and the search runs
        // at the switch's middle.
        sequence("...and back returns to the results, searched again",
                 "search alpha;result Alpha#usage", "back",
                 "dismiss find | query alpha | switch to panel 3", "Alpha", "<>");
        sequence("...halfway back", "search alpha;result Alpha#usage;!back", "halfway",
                 "panel 3 | search alpha", "Alpha", "<>");
        // Typing while a page shows re-renders it at the same address, keeping its offset, and
        // notes no place.
        sequence("typing re-renders the page shown in place, noting nothing", "choose Alpha",
                 "type alp", "row Alpha | row Alpha | rerender Alpha", "Alpha", "<");
        sequence("typing over the results changes nothing", "choose Alpha;search alpha", "type alp",
                 "", "Alpha", "<");
        sequence("typing at home changes nothing", "", "type alp", "", "", "");
        // Beta cannot be read, so nothing switches, and the row of the page still shown, Alpha, is
        // selected again.
        sequence("a page that cannot be read: the shown row is selected again",
                 "choose Alpha;gone Beta", "choose Beta", "row Alpha", "Alpha", "<");
        sequence("a page that cannot be read, with nothing shown", "gone Broken", "choose Broken",
                 "row none", "", "");
        sequence("a page read as its switch starts is the one shown",
                 "choose Alpha;!choose Beta;!gone Beta", "halfway", "row Beta | load Beta", "Beta",
                 "<");
        // Each new choice replaces the switch under way, so at the middle only the last choice,
        // Deep, is selected and loaded.
        sequence("fast keys: a switch under way is replaced, its middle selects nothing",
                 "choose Guide;!choose Alpha;!choose Beta;!choose Deep", "halfway",
                 "row Deep | load Deep", "Deep", "<");
        sequence("a page lost before its replaced switch: the last one goes on",
                 "choose Alpha;!choose Beta;!choose Deep;!gone Beta", "halfway",
                 "row Deep | load Deep", "Deep", "<");
        sequence("a row without a page after a later search shows home, not the results",
                 "search alpha;choose Alpha;search beta;!choose Guide", "halfway",
                 "row Guide | home Guide", "", "<");
        sequence("a search answered while back to the results is under way searches once",
                 "search alpha;choose Alpha;!back;!answered", "halfway", "panel 3", "Alpha", "<>");
        // Choosing Alpha afresh while back's offset was waiting for Alpha drops that offset, so
        // Alpha's end of load scrolls nothing.
        sequence("a fresh choice of the page an offset waits for opens at its top",
                 "choose Alpha;scrolled 640;choose Beta;!back;!choose Alpha;!halfway", "loaded", "",
                 "Alpha", "<");
        // The link is noted before the page is read, and the page shown is forgotten.
        sequence("a link to a page that cannot be read", "choose Alpha;gone Deep", "link Deep",
                 "place 3 | row none", "", "<");
        sequence("a row the window selects itself leads nowhere", "choose Alpha", "quietly Beta",
                 "", "Alpha", "<");
        sequence("opening where the reader left: no visit, scroll to the section", "",
                 "start Alpha#usage", "row Alpha | switch to Alpha", "", "");
        sequence("...scrolled once loaded", "!start Alpha#usage;!halfway", "loaded",
                 "scroll #usage", "Alpha", "");
        sequence("a new visit drops the offset still waiting for an earlier page",
                 "choose Alpha;scrolled 500;choose Beta;!back;!choose Beta;!halfway", "loaded", "",
                 "Beta", "<");
        // A tab comes back to the front as it was left, at once, without a switch.
        sequence("a tab comes back to its page, read afresh", "choose Alpha", "resume 2 300",
                 "dismiss find | row Alpha | load Alpha", "Alpha", "<");
        // resume reads the page again and loads it at once, without a switch. The offset it was
        // given waits for the end of that load.
        sequence("...at the offset it was left at, once loaded", "choose Alpha;!resume 2 300",
                 "loaded", "scroll 300", "Alpha", "<");
        // Resuming on home drops the switch still under way, so that switch's middle, in the next
        // row, shows nothing.
        sequence("a tab left while its switch was under way drops the switch", "!choose Alpha",
                 "resume 1 0", "dismiss find | row none | home", "", "<");
        sequence("...and the switch's middle, reached later, shows nothing",
                 "!choose Alpha;!resume 1 0", "halfway", "", "", "<");
        sequence("a tab left on the results searches again", "choose Alpha;search al", "resume 3 0",
                 "dismiss find | row none | panel 3 | search al", "Alpha", "<");
        // A page that can no longer be read sends the resumed tab home.
        sequence("a tab whose page has gone comes back home", "choose Alpha;gone Alpha",
                 "resume 2 300", "dismiss find | row none | home", "", "<");
    }
    // Runs the before column step by step, opening each step unless it is marked with !. It then
    // compares the chosen step's command lines, the shown node, and whether back and forward are
    // possible.
    void sequences() {
        QFETCH(QString, before);
        QFETCH(QString, step);
        QFETCH(QString, commands);
        QFETCH(QString, shown);
        QFETCH(QString, history);
        const Release release;
        WindowModel window(release);
        // Qt::SkipEmptyParts makes an empty before column run nothing.
        for (const QString& earlier : before.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (earlier.startsWith(QLatin1Char('!')))
                window.step(earlier.mid(1));
            else
                window.open(earlier);
        }
        const QStringList lines = window.step(step);
        QCOMPARE(lines.join(QLatin1String(" | ")), commands);
        // shownNode is null when nothing is shown, which compares as the empty name.
        const DocumentationObjectPtr shownNode = window.navigator.shownNode();
        QCOMPARE(shownNode ? shownNode->Name : QString(), shown);
        QCOMPARE(QString(QLatin1String(window.navigator.canGoBack() ? "<" : "")) +
                     QLatin1String(window.navigator.canGoForward() ? ">" : ""),
                 history);
    }

    // The page read when the switch starts is the one shown halfway: the release is read once.
    void aSwitchReadsThePageOnce() {
        const Release release;
        WindowModel window(release);
        window.open(QStringLiteral("choose Alpha"));
        // Opening choose Alpha to its end reads the release once, although the page is read when
        // the switch starts and shown at its middle.
        QCOMPARE(window.reads, 1);
        window.open(QStringLiteral("type al"));
        // Typing re-renders Alpha, which reads it once more.
        QCOMPARE(window.reads, 2);
    }

    // A section chosen for a page still loading is the scroll the load waits for; choosing
    // the same page's section again before it is there keeps one scroll.
    void theSectionWaitsForItsPage() {
        const Release release;
        WindowModel window(release);
        window.open(QStringLiteral("choose Beta"));
        window.step(QStringLiteral("section Alpha/Usage"));
        // Beta still shows and the section's load of Alpha has not ended, so the anchor is held as
        // pending.
        QCOMPARE(window.navigator.pendingSection(), QStringLiteral("usage"));
        // The end of Alpha's load spends the pending scroll; a second end finds none and gives
        // nothing.
        QCOMPARE(window.step(QStringLiteral("loaded")),
                 QStringList{QStringLiteral("scroll #usage")});
        QVERIFY(window.navigator.pendingSection().isEmpty());
        QVERIFY(window.step(QStringLiteral("loaded")).isEmpty());
    }

    // Each row gives a key; the current row out of five (0 to 4); whether that row can open,
    // whether it is open and whether it has a page; and the expected move kind and target row, -1
    // where there is none.
    void treeKeys_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("expandable");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("hasPage");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("toRow");
        using Kind = CategoryRows::KeyMove::Kind;
        QTest::newRow("left closes an open row")
            << KeyCodes::Left << 2 << true << true << true << int(Kind::Collapse) << -1;
        QTest::newRow("left on a closed row goes to the parent")
            << KeyCodes::Left << 2 << true << false << true << int(Kind::SelectParent) << -1;
        QTest::newRow("left on a leaf goes to the parent")
            << KeyCodes::Left << 2 << false << false << true << int(Kind::SelectParent) << -1;
        QTest::newRow("right opens a closed row")
            << KeyCodes::Right << 2 << true << false << true << int(Kind::Expand) << -1;
        QTest::newRow("right on an open row is left to the list")
            << KeyCodes::Right << 2 << true << true << true << int(Kind::None) << -1;
        QTest::newRow("right on a leaf is left to the list")
            << KeyCodes::Right << 2 << false << false << true << int(Kind::None) << -1;
        QTest::newRow("up") << KeyCodes::Up << 2 << false << false << true << int(Kind::SelectRow)
                            << 1;
        QTest::newRow("up on the first row")
            << KeyCodes::Up << 0 << false << false << true << int(Kind::None) << -1;
        QTest::newRow("down") << KeyCodes::Down << 2 << false << false << true
                              << int(Kind::SelectRow) << 3;
        QTest::newRow("down on the last row")
            << KeyCodes::Down << 4 << false << false << true << int(Kind::None) << -1;
        QTest::newRow("space opens")
            << KeyCodes::Space << 2 << true << false << true << int(Kind::Expand) << -1;
        QTest::newRow("space closes")
            << KeyCodes::Space << 2 << true << true << true << int(Kind::Collapse) << -1;
        QTest::newRow("space on a leaf")
            << KeyCodes::Space << 2 << false << false << true << int(Kind::None) << -1;
        QTest::newRow("return goes to the page")
            << KeyCodes::Return << 2 << false << false << true << int(Kind::FocusPage) << -1;
        // Return moves to the page only when the row has one.
        QTest::newRow("return on a row without a page")
            << KeyCodes::Return << 2 << true << false << false << int(Kind::None) << -1;
        QTest::newRow("a letter") << int('a') << 2 << true << false << true << int(Kind::None)
                                  << -1;
    }
    void treeKeys() {
        QFETCH(int, code);
        QFETCH(int, row);
        QFETCH(bool, expandable);
        QFETCH(bool, expanded);
        QFETCH(bool, hasPage);
        QFETCH(int, kind);
        QFETCH(int, toRow);
        const CategoryRows::KeyMove move =
            CategoryRows::keyDown(code, {row, 5, expandable, expanded, hasPage});
        QCOMPARE(int(move.kind), kind);
        QCOMPARE(move.row, toRow);
        // taken() must be true exactly when the kind is not None.
        QCOMPARE(move.taken(), kind != int(CategoryRows::KeyMove::Kind::None));
    }

    void parentOfRows() {
        const Release release;
        // A node's parent row is its parent node, and a section's is the node that owns it. A
        // top-level node and a value that is not a tag give null.
        QCOMPARE(CategoryRows::parentOf(QVariant::fromValue(release.deep)), release.alpha);
        QCOMPARE(CategoryRows::parentOf(QVariant::fromValue(
                     CategoryRows::sectionTag(release.alpha, QStringLiteral("Usage")))),
                 release.alpha);
        QVERIFY(!CategoryRows::parentOf(QVariant::fromValue(release.guide)));
        QVERIFY(!CategoryRows::parentOf(QVariant(42)));
    }

    // Items are built from the stored colour mode, and the mode in use is checked whatever its
    // case, so a stored dark checks Dark. Separators are items with caption - and no action.
    void settingsMenuActs_data() {
        QTest::addColumn<QString>("colorMode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("setsMode");
        QTest::addColumn<bool>("checked");
        using Action = SettingsMenu::Action;
        QTest::newRow("heading") << "Auto"
                                 << "Color Mode" << int(Action::None) << "" << false;
        QTest::newRow("the mode in use is checked")
            << "Auto"
            << "Auto" << int(Action::SetColorMode) << "Auto" << true;
        QTest::newRow("in any case") << "dark"
                                     << "Dark" << int(Action::SetColorMode) << "Dark" << true;
        QTest::newRow("another mode") << "Dark"
                                      << "Light" << int(Action::SetColorMode) << "Light" << false;
        QTest::newRow("about") << "Auto"
                               << "About" << int(Action::ShowAbout) << "" << false;
        QTest::newRow("updates") << "Auto"
                                 << "Check for Updates" << int(Action::CheckForUpdates) << ""
                                 << false;
        QTest::newRow("web site") << "Auto"
                                  << "Visit Tesselware Solutions" << int(Action::VisitWebSite) << ""
                                  << false;
        QTest::newRow("separator") << "Auto"
                                   << "-" << int(Action::None) << "" << false;
    }
    void settingsMenuActs() {
        QFETCH(QString, colorMode);
        QFETCH(QString, caption);
        QFETCH(int, action);
        QFETCH(QString, setsMode);
        QFETCH(bool, checked);
        const QList<SettingsMenu::Item> items = SettingsMenu::items(colorMode);
        // Nine items: the heading, three modes, a separator, two actions, another separator and
        // the web site item.
        QCOMPARE(items.size(), 9);
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const auto& each) { return each.caption == caption; });
        QVERIFY(item != items.end());
        QCOMPARE(int(item->action), action);
        QCOMPARE(item->colorMode, setsMode);
        QCOMPARE(item->checked, checked);
        // Only the heading cannot be chosen.
        QCOMPARE(item->enabled, caption != QLatin1String("Color Mode"));
    }
    void settingsMenuOrder() {
        QStringList captions;
        for (const SettingsMenu::Item& item : SettingsMenu::items(QStringLiteral("Light")))
            captions << item.caption;
        QCOMPARE(captions.join(u'|'),
                 QStringLiteral("Color Mode|Auto|Light|Dark|-|About|"
                                "Check for Updates|-|Visit Tesselware Solutions"));
        // The web site item's address uses https.
        QCOMPARE(SettingsMenu::webSite().scheme(), QStringLiteral("https"));
    }
};

LOREBOOK_CORE_TEST_MAIN(NavigatorTest)
#include "tst_navigator.moc"
