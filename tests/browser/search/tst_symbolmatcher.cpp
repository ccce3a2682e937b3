// Finding names as the reader types: which names fit a query and how well, the order of the
// best, the spread over threads, and the session that answers off the asking thread.
#include "CoreTestMain.h"
#include "ReleaseFixtures.h"
#include "ReleaseGenerator.h"
#include "SymbolMatcher.h"
#include "SymbolSearch.h"
#include "SymbolShelf.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Tier = SymbolMatcher::Tier;

// Every name is added with the same kind, and squeeze is called once, after all adds and before
// any matching.
ReleaseSymbols symbolsOf(const QStringList& names) {
    ReleaseSymbols symbols;
    for (const QString& name : names)
        symbols.add(name, QStringLiteral("function"), 1, name);
    symbols.squeeze();
    return symbols;
}

// match.release indexes the releases vector, so it must be the same vector, in the same order,
// that was passed to best.
QStringList namesOf(const std::vector<SymbolMatcher::Match>& matches,
                    const std::vector<const ReleaseSymbols*>& releases) {
    QStringList names;
    for (const SymbolMatcher::Match& match : matches)
        names << releases[match.release]->name(match.symbol);
    return names;
}

// What a release of many names holds; the names of the catalogue test are among them.
const QStringList Catalogue{
    QStringLiteral("posix.listdir"),           QStringLiteral("os.listdir"),
    QStringLiteral("list_directory_entries"),  QStringLiteral("random.random_integers"),
    QStringLiteral("numpy.random.randint"),    QStringLiteral("random.randint"),
    QStringLiteral("SDL_GetErrorMsg"),         QStringLiteral("SDL_GetError"),
    QStringLiteral("SDL_ClearError"),          QStringLiteral("std::vector::begin"),
    QStringLiteral("std::vector<bool>"),       QStringLiteral("std::vector"),
    QStringLiteral("std::vector::end"),        QStringLiteral("gtk_widget_new"),
    QStringLiteral("gtk_window_get_name"),     QStringLiteral("gtk_window_new"),
    QStringLiteral("MessagePort.postMessage"), QStringLiteral("window.postMessage"),
    QStringLiteral("asyncio.tasks.gather"),    QStringLiteral("asyncio.gather"),
    QStringLiteral("html.parser.HTMLParser"),  QStringLiteral("HTMLParser"),
};

} // namespace

class SymbolMatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void howANameFits_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        // -1: the name does not fit.
        QTest::addColumn<int>("tier");
        // Queries arrive as UTF-8 literals, so the non-ASCII rows such as "GRÖSSE" keep their
        // letters.
        const auto row = [](const char* what, const char* query, const QString& name, int tier) {
            QTest::newRow(what) << QString::fromUtf8(query) << name << tier;
        };
        const int none = -1;
        row("letter case never matters", "LISTDIR", QStringLiteral("listDir"), int(Tier::Exact));
        row("the name and more is a prefix", "gtk_win", QStringLiteral("gtk_window_new"),
            int(Tier::Prefix));
        row("underscores start words", "gtkwinnew", QStringLiteral("gtk_window_new"),
            int(Tier::WordStarts));
        row("lower turning upper starts a word", "pmsg", QStringLiteral("postMessage"),
            int(Tier::WordStarts));
        // H starts the name, and P is the capital just before the lower-case "arser", so "hp"
        // takes both word starts.
        row("the last capital before lower case starts a word", "hp", QStringLiteral("HTMLParser"),
            int(Tier::WordStarts));
        row("colons start words", "vecbeg", QStringLiteral("std::vector::begin"),
            int(Tier::WordStarts));
        row("hyphens start words", "ab", QStringLiteral("alpha-beta"), int(Tier::WordStarts));
        row("the last part of a qualified name is a member", "randint",
            QStringLiteral("random.randint"), int(Tier::Member));
        row("after colons too", "FORMAT_TO", QStringLiteral("fmt::format_to"), int(Tier::Member));
        row("a signature is no part", "readfile",
            QStringLiteral("fs.readFile(path[, options], callback)"), int(Tier::Member));
        row("nor the blank before it", "gtk_window_new", QStringLiteral("Gtk.gtk_window_new ()"),
            int(Tier::Member));
        // "randi" is only the start of "randint" and not the whole last part. "random" already
        // differs at its fifth letter, so this is not a prefix either. That leaves word starts.
        row("the start of the last part is not the part", "randi", QStringLiteral("random.randint"),
            int(Tier::WordStarts));
        row("a part inside the name is not the last", "path", QStringLiteral("os.path.join"),
            int(Tier::WordStarts));
        // "indow" begins one letter inside "window", so no word start lines up and only the fuzzy
        // tier remains.
        row("a word entered past its start is fuzzy", "indow", QStringLiteral("gtk_window_new"),
            int(Tier::Fuzzy));
        row("letters out of order do not fit", "nwe", QStringLiteral("new"), none);
        row("a letter the name lacks does not fit", "listq", QStringLiteral("os.listdir"), none);
        row("a space stands for the punctuation between words", "asyncio gather",
            QStringLiteral("asyncio.gather"), int(Tier::Exact));
        row("words of the query skip words of the name", "asyncio gather",
            QStringLiteral("asyncio.tasks.gather"), int(Tier::WordStarts));
        row("the words of the query keep their order", "gather asyncio",
            QStringLiteral("asyncio.gather"), none);
        // "io" lies inside "asyncio" instead of at a word start, which drops the match to fuzzy.
        row("each word of the query may sit inside a word", "io gather",
            QStringLiteral("asyncio.gather"), int(Tier::Fuzzy));
        // s, y and o do occur in order inside "asyncio", but not next to each other, so a query
        // word must appear contiguously.
        row("a word of the query is no scattered letters", "syo gather",
            QStringLiteral("asyncio.gather"), none);
        // The dot closes the query word "os", and "lis" then matches the start of "listdir",
        // skipping "path".
        row("punctuation in the query starts a word", "os.lis", QStringLiteral("os.path.listdir"),
            int(Tier::WordStarts));
        row("other scripts fold too", "GRÖSSE", QStringLiteral("grösse"), int(Tier::Exact));
        row("a query of punctuation finds nothing", "::", QStringLiteral("::"), none);
    }
    void howANameFits() {
        QFETCH(QString, query);
        QFETCH(QString, name);
        QFETCH(int, tier);
        // An absent fit means no match. It maps to -1 so it can be compared with the none rows.
        const std::optional<SymbolMatcher::Fit> fit = SymbolMatcher(query).fit(name);
        QCOMPARE(fit ? int(fit->tier) : -1, tier);
    }

    void theBestNameComesFirst_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        const auto row = [](const char* query, const char* first) {
            QTest::newRow(query) << QString::fromUtf8(query) << QString::fromUtf8(first);
        };
        // Both os.listdir and posix.listdir end in the member "listdir". The shorter one wins, by
        // the rule tested in tiersComeInOrderThenShorterNames.
        row("listdir", "os.listdir");
        row("LISTDIR", "os.listdir");
        row("os.listdir", "os.listdir");
        row("randint", "random.randint");
        row("sdl_geterror", "SDL_GetError");
        row("SDL_GetErr", "SDL_GetError");
        row("GetError", "SDL_GetError");
        row("std::vector", "std::vector");
        row("vctr", "std::vector");
        row("gtkwinnew", "gtk_window_new");
        // Both postMessage names match by word starts. window.postMessage is the shorter, so it
        // comes first.
        row("pmsg", "window.postMessage");
        row("asyncio gather", "asyncio.gather");
        row("tasks gather", "asyncio.tasks.gather");
        row("htmlp", "HTMLParser");
        row("ecto", "std::vector");
    }
    void theBestNameComesFirst() {
        QFETCH(QString, query);
        QFETCH(QString, first);
        const ReleaseSymbols symbols = symbolsOf(Catalogue);
        const std::vector<const ReleaseSymbols*> releases{&symbols};
        const QStringList found = namesOf(SymbolMatcher(query).best(releases, {}), releases);
        QVERIFY2(!found.isEmpty(), "nothing found");
        QCOMPARE(found.first(), first);
    }

    // The expected order shows the tier order: Exact, then Prefix, then Member, then WordStarts,
    // then Fuzzy. Within Prefix, "gathering" (9 characters) comes before "gathering_all" (13).
    // "g_a_t_h_e_r" has one word start per letter, and "xgather" holds the term inside its only
    // word.
    void tiersComeInOrderThenShorterNames() {
        const ReleaseSymbols symbols =
            symbolsOf({QStringLiteral("xgather"), QStringLiteral("gathering_all"),
                       QStringLiteral("asyncio.gather"), QStringLiteral("gather"),
                       QStringLiteral("gathering"), QStringLiteral("g_a_t_h_e_r")});
        const std::vector<const ReleaseSymbols*> releases{&symbols};
        QCOMPARE(namesOf(SymbolMatcher(QStringLiteral("gather")).best(releases, {}), releases),
                 (QStringList{QStringLiteral("gather"), QStringLiteral("gathering"),
                              QStringLiteral("gathering_all"), QStringLiteral("asyncio.gather"),
                              QStringLiteral("g_a_t_h_e_r"), QStringLiteral("xgather")}));
        // Exact, prefix and member only, as a search's first rows.
        SymbolMatcher::Options closeOnly;
        // worst is the loosest tier kept. Member drops the WordStarts row and the Fuzzy row,
        // leaving the first four names unchanged.
        closeOnly.worst = Tier::Member;
        QCOMPARE(
            namesOf(SymbolMatcher(QStringLiteral("gather")).best(releases, closeOnly), releases),
            (QStringList{QStringLiteral("gather"), QStringLiteral("gathering"),
                         QStringLiteral("gathering_all"), QStringLiteral("asyncio.gather")}));
    }

    void manyNamesOverThreadsGiveTheSameTwelve() {
        ReleaseSymbols first;
        ReleaseSymbols second;
        // Each release gets 60000 names. The modulo values spread them across 97 and 89 prefixes,
        // so many names tie by tier and length.
        for (int index = 0; index < 60000; ++index) {
            first.add(QStringLiteral("mod%1.get_value_%2").arg(index % 97).arg(index),
                      QStringLiteral("f"), 1, {});
            second.add(QStringLiteral("Other%1::getValue%2").arg(index % 89).arg(index),
                       QStringLiteral("f"), 1, {});
        }
        const std::vector<const ReleaseSymbols*> releases{&first, &second};
        // "getval" hits the word starts of "get_value" by underscores, and of "getValue" by the
        // case change.
        const SymbolMatcher matcher(QStringLiteral("getval"));
        SymbolMatcher::Options alone;
        alone.threads = 1;
        const QStringList byOne = namesOf(matcher.best(releases, alone), releases);
        // With options left at their defaults apart from threads, best returns twelve names.
        QCOMPARE(byOne.size(), 12);
        // The shortest word-start matches, the first release's before the second's.
        QCOMPARE(byOne.first(), QStringLiteral("mod0.get_value_0"));
        SymbolMatcher::Options spread;
        spread.threads = 4;
        // Four threads must return the same twelve names, in the same order, as one thread.
        // Merging the per-thread results must therefore break ties deterministically.
        QCOMPARE(namesOf(matcher.best(releases, spread), releases), byOne);

        // Told to stop, it answers nothing rather than part of an answer.
        SymbolMatcher::Options stopped;
        stopped.stopped = [] { return true; };
        // A stop check that is already true makes best return an empty list instead of a partial
        // one.
        QVERIFY(matcher.best(releases, stopped).empty());
    }

    void theSessionAnswersTheNewestQueryOnly() {
        QTemporaryDir folder;
        const QString own = folder.filePath(QStringLiteral("Own.sqlite"));
        const QString other = folder.filePath(QStringLiteral("Other.sqlite"));
        for (const QString& file : {own, other})
            writeReleaseRows(file, {{1, std::nullopt, "Page", "<p>page</p>"}});
        ReleaseFixtures::writeSymbols(own,
                                      {{QStringLiteral("os.listdir"), QStringLiteral("function"), 1,
                                        QStringLiteral("os.listdir")}});
        ReleaseFixtures::writeSymbols(
            other, {{QStringLiteral("listdir"), QStringLiteral("function"), 1, QString()},
                    {QStringLiteral("gather"), QStringLiteral("function"), 1, QString()}});

        SymbolShelf shelf;
        SymbolSearch session(shelf);
        // Own is listed first. The assertions below treat its hits as not otherRelease, and they
        // take releaseName from the file's base name.
        session.setReleases({own, other});
        QSignalSpy answers(&session, &SymbolSearch::answered);
        // Asked one after the other before any answer could come: only the last is answered.
        session.setQuery(QStringLiteral("gather"));
        session.setQuery(QStringLiteral("listdir"));
        // Waits up to five seconds for the first answer, since matching runs off this thread.
        QVERIFY(answers.wait(5000));
        QTest::qWait(50); // a dropped answer would have come by now
        QCOMPARE(answers.size(), 1);
        // The answered signal carries the query first and the hit vector second.
        QCOMPARE(answers.first().at(0).toString(), QStringLiteral("listdir"));
        const auto hits = answers.first().at(1).value<std::vector<SymbolHit>>();
        QCOMPARE(hits.size(), std::size_t(2));
        // The exact "listdir" from Other ranks above the member match in Own, so tier outranks
        // release order.
        QCOMPARE(hits[0].name, QStringLiteral("listdir"));
        QCOMPARE(hits[0].releaseName, QStringLiteral("Other"));
        QVERIFY(hits[0].otherRelease);
        QCOMPARE(hits[1].name, QStringLiteral("os.listdir"));
        QCOMPARE(hits[1].pageName, QStringLiteral("Page"));
        QCOMPARE(hits[1].anchor, QStringLiteral("os.listdir"));
        QVERIFY(!hits[1].otherRelease);

        // A blank query drops what was asked before it.
        session.setQuery(QStringLiteral("gather"));
        // A blank query cancels the pending "gather" search. After 100 ms the answer count is
        // still one.
        session.setQuery(QStringLiteral("  "));
        QTest::qWait(100);
        QCOMPARE(answers.size(), 1);

        // Now, on this thread: the exact and prefix matches only.
        const std::vector<SymbolHit> close =
            session.matchNow(QStringLiteral("os.lis"), Tier::Prefix);
        QCOMPARE(close.size(), std::size_t(1));
        QCOMPARE(close[0].name, QStringLiteral("os.listdir"));
    }
};

LOREBOOK_CORE_TEST_MAIN(SymbolMatcherTest)
#include "tst_symbolmatcher.moc"
