/*
 * Tests how a fetched catalogue and the versions folder's contents merge into release rows. It
 * also covers the row and message texts, download progress, which selected releases get queued,
 * and how VersionsFolder lays out, clears and guards its folders. The merge cases are
 * table-driven: each row gives an HTTP status, a body built with the JSON helpers below, folder
 * names turned into LocalEntry values by folderOf, and the expected records flattened by describe
 * into pipe-joined lines. The folder tests work on real temporary directories and check
 * permissions with lstat, so they rely on POSIX file modes.
 */
#include "CatalogueMerge.h"
#include "CatalogueTexts.h"
#include "DownloadQueue.h"
#include "TestMain.h"
#include "VersionsFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// "name/" is a folder, anything else a file; all were made on 2024-05-06.
std::vector<LocalEntry> folderOf(const QStringList& names) {
    std::vector<LocalEntry> entries;
    for (const QString& name : names) {
        // A trailing slash marks a folder, so "folder.sqlite/" becomes the name "folder.sqlite"
        // with isFile false.
        const bool folder = name.endsWith(QLatin1Char('/'));
        entries.push_back({folder ? name.chopped(1) : name, !folder, QDate(2024, 5, 6)});
    }
    return entries;
}

// Flattens each record to name|number|date|location|filename|url so a whole listing compares as
// one string list, with an empty field wherever a value is empty.
QStringList describe(const std::vector<ReleaseRecord>& records) {
    QStringList lines;
    for (const ReleaseRecord& record : records)
        lines.append(QStringList{record.name, record.number, record.date, record.location,
                                 record.filename, record.url}
                         .join(QLatin1Char('|')));
    return lines;
}

// JSON written with single quotes, which read more easily inside C++ strings.
QByteArray json(const char* singleQuoted) {
    // Every single quote becomes a double quote, so values written through this helper cannot hold
    // an apostrophe.
    return QByteArray(singleQuoted).replace('\'', '"');
}

QByteArray version(const char* number, const char* filename, const char* url) {
    // The arguments are spliced in unescaped, so a backslash must already be escaped for JSON. The
    // C++ literal "sub\\\\x.sqlite" becomes the JSON text sub\\x.sqlite, which decodes to
    // sub\x.sqlite.
    return json("{'number': '") + number + json("', 'date': '2024-01-02', 'filename': '") +
           filename + json("', 'url': '") + url + json("'}");
}

QByteArray product(const char* name, const QList<QByteArray>& versions) {
    QByteArray joined;
    for (const QByteArray& item : versions)
        joined += (joined.isEmpty() ? "" : ",") + item;
    return json("{'name': '") + name + json("', 'versions': [") + joined + "]}";
}

} // namespace

class CatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergeListsCatalogueThenLocalReleases_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("folder");
        QTest::addColumn<QStringList>("rows");

        // A catalogue of one product with two releases, newest first, reused by most rows below.
        const QByteArray two =
            "[" +
            product("Tessel UI", {version("2.1", "ui-2.1.sqlite", "https://h/ui-2.1.zip"),
                                  version("2.0", "ui-2.0.sqlite", "https://h/ui-2.0.zip")}) +
            "]";
        // %1 is filled with Remote or Local, the location a row expects for this release.
        const QString ui21 = QStringLiteral(
            "Tessel UI|2.1|2024-01-02|Location is %1|ui-2.1.sqlite|https://h/ui-2.1.zip");
        const QString ui20 = QStringLiteral(
            "Tessel UI|2.0|2024-01-02|Location is %1|ui-2.0.sqlite|https://h/ui-2.0.zip");
        const QString localOnly =
            QStringLiteral("local.sqlite||2024-05-06|Location is Local|local.sqlite|");

        // ui-2.0.sqlite is on disk, so its catalogue row turns Local and it is not listed a second
        // time as a local-only file.
        QTest::newRow("catalogue order, a downloaded release once and local")
            << 200 << two << QStringList{QStringLiteral("ui-2.0.sqlite")}
            << QStringList{ui21.arg(QStringLiteral("Remote")), ui20.arg(QStringLiteral("Local"))};
        // Of these nine names only Alpha.SQLite, beta.sqlite and zeta.sqlite are expected, after
        // the catalogue rows. The extension matches regardless of case, while the underscore
        // draft, the dot-prefixed, partial, text and -wal files and the folder are left out.
        QTest::newRow("local-only files after the catalogue, in name order, foreign ones left out")
            << 200 << two
            << QStringList{QStringLiteral("zeta.sqlite"),     QStringLiteral("Alpha.SQLite"),
                           QStringLiteral("beta.sqlite"),     QStringLiteral("_draft.sqlite"),
                           QStringLiteral(".ui.sqlite.part"), QStringLiteral(".hidden.sqlite"),
                           QStringLiteral("notes.txt"),       QStringLiteral("old.sqlite-wal"),
                           QStringLiteral("folder.sqlite/")}
            << QStringList{
                   ui21.arg(QStringLiteral("Remote")), ui20.arg(QStringLiteral("Remote")),
                   QStringLiteral("Alpha.SQLite||2024-05-06|Location is Local|Alpha.SQLite|"),
                   QStringLiteral("beta.sqlite||2024-05-06|Location is Local|beta.sqlite|"),
                   QStringLiteral("zeta.sqlite||2024-05-06|Location is Local|zeta.sqlite|")};
        // Only a file counts as a downloaded release, so a folder under the release's file name
        // leaves both rows Remote.
        QTest::newRow("a folder named as a release does not make it local")
            << 200 << two << QStringList{QStringLiteral("ui-2.1.sqlite/")}
            << QStringList{ui21.arg(QStringLiteral("Remote")), ui20.arg(QStringLiteral("Remote"))};
        // same.sqlite keeps the first product's place, ahead of other.sqlite, but takes the Second
        // product's name, number and url.
        QTest::newRow("the same file name twice: first place, last values")
            << 200
            << "[" +
                   product("First", {version("1", "same.sqlite", "https://h/one.zip"),
                                     version("2", "other.sqlite", "https://h/other.zip")}) +
                   "," + product("Second", {version("3", "same.sqlite", "https://h/three.zip")}) +
                   "]"
            << QStringList{}
            << QStringList{
                   QStringLiteral(
                       "Second|3|2024-01-02|Location is Remote|same.sqlite|https://h/three.zip"),
                   QStringLiteral(
                       "First|2|2024-01-02|Location is Remote|other.sqlite|https://h/other.zip")};
        // An empty number gives an empty field instead of dropping the release.
        QTest::newRow("empty number stays empty")
            << 200 << "[" + product("P", {version("", "p.sqlite", "https://h/p.zip")}) + "]"
            << QStringList{}
            << QStringList{
                   QStringLiteral("P||2024-01-02|Location is Remote|p.sqlite|https://h/p.zip")};
        // Non-string scalars are turned to text: 7 gives "7", 2.5 gives "2.5", 20240102 gives
        // "20240102" and true gives "true", while null gives an empty date. The unknown "extra"
        // key is ignored.
        QTest::newRow("scalars are taken as text")
            << 200
            << json("[{'name': 7, 'versions': [{'number': 2.5, 'date': 20240102,"
                    " 'filename': 's.sqlite', 'url': 'https://h/s.zip', 'extra': [1]},"
                    " {'number': true, 'date': null, 'filename': 't.sqlite',"
                    " 'url': 'https://h/t.zip'}]}]")
            << QStringList{}
            << QStringList{
                   QStringLiteral("7|2.5|20240102|Location is Remote|s.sqlite|https://h/s.zip"),
                   QStringLiteral("7|true||Location is Remote|t.sqlite|https://h/t.zip")};
        // Each bad release is dropped on its own and the rest survive, so of the ten only
        // good.sqlite stays. The others are refused for a parent reference, a slash or backslash,
        // "..", an empty or dot-prefixed file name, or a url that ends in a slash, names a
        // dot-prefixed archive or ends in "..".
        QTest::newRow("names that could leave the folder or pass for partial files are not listed")
            << 200
            << "[" +
                   product("P", {version("1", "../up.sqlite", "https://h/a.zip"),
                                 version("2", "sub/x.sqlite", "https://h/b.zip"),
                                 version("3", "sub\\\\x.sqlite", "https://h/c.zip"),
                                 version("4", "..", "https://h/d.zip"),
                                 version("5", "", "https://h/e.zip"),
                                 version("6", ".hidden.sqlite", "https://h/f.zip"),
                                 version("7", "g.sqlite", "https://h/folder/"),
                                 version("8", "h.sqlite", "https://h/.h.zip"),
                                 version("9", "i.sqlite", "https://h/zips/.."),
                                 version("10", "good.sqlite", "https://h/good.zip")}) +
                   "]"
            << QStringList{QStringLiteral("local.sqlite")}
            << QStringList{QStringLiteral(
                               "P|10|2024-01-02|Location is Remote|good.sqlite|https://h/good.zip"),
                           localOnly};
        // A catalogue file name need not end in .sqlite. An archive url ending in LOCAL.sqlite
        // neither makes the release Local nor hides local.sqlite, which is still listed as
        // local-only.
        QTest::newRow("archives named like releases are listed: they never meet")
            << 200
            << "[" +
                   product("P", {version("1", "own.db", "https://h/own.db"),
                                 version("2", "j.sqlite", "https://h/LOCAL.sqlite")}) +
                   "]"
            << QStringList{QStringLiteral("local.sqlite")}
            << QStringList{
                   QStringLiteral("P|1|2024-01-02|Location is Remote|own.db|https://h/own.db"),
                   QStringLiteral(
                       "P|2|2024-01-02|Location is Remote|j.sqlite|https://h/LOCAL.sqlite"),
                   localOnly};

        // What a catalogue may hold besides its releases is bounded in depth and in count.
        const auto withExtra = [](const QByteArray& extra) {
            // The extra value sits inside the root array, the product object, the versions array
            // and the version object, so n brackets here put its innermost array n + 4 levels
            // deep. With 12 brackets that is 16 levels and the catalogue is read. With 13 it is 17
            // levels and nothing from the catalogue is listed.
            return json("[{'name': 'P', 'versions': [{'number': '1', 'date': 'd', 'filename':"
                        " 'p.sqlite', 'url': 'https://h/p.zip', 'extra': ") +
                   extra + "}]}]";
        };
        const QStringList extraRead{
            QStringLiteral("P|1|d|Location is Remote|p.sqlite|https://h/p.zip"), localOnly};
        const QStringList folderWithLocal{QStringLiteral("local.sqlite")};
        QTest::newRow("nested as deep as a catalogue may be")
            << 200 << withExtra(QByteArray(12, '[') + QByteArray(12, ']')) << folderWithLocal
            << extraRead;
        QTest::newRow("nested deeper than any catalogue")
            << 200 << withExtra(QByteArray(13, '[') + QByteArray(13, ']')) << folderWithLocal
            << QStringList{localOnly};
        // "0," repeated 40000 times plus a final "0" makes an array of 40001 values, which is
        // accepted. The next row's 50001 values are not.
        QTest::newRow("as many values as a catalogue may hold")
            << 200 << withExtra("[" + QByteArray("0,").repeated(40000) + "0]") << folderWithLocal
            << extraRead;
        QTest::newRow("more values than any catalogue")
            << 200 << withExtra("[" + QByteArray("0,").repeated(50000) + "0]") << folderWithLocal
            << QStringList{localOnly};

        // Answers that cannot be used list what is on disk, and only that.
        const QStringList onlyLocal{localOnly};
        const QStringList folder{QStringLiteral("local.sqlite")};
        // Status 0 is the no-answer case. In this row and every row below, the catalogue adds
        // nothing and only local.sqlite is listed.
        QTest::newRow("no answer") << 0 << QByteArray() << folder << onlyLocal;
        // A 404 is refused even though its body is the valid two-release catalogue.
        QTest::newRow("not found") << 404 << two << folder << onlyLocal;
        QTest::newRow("empty body") << 200 << QByteArray() << folder << onlyLocal;
        QTest::newRow("invalid JSON") << 200 << QByteArray("[{\"name\": ") << folder << onlyLocal;
        QTest::newRow("root is an object") << 200 << json("{'name': 'P'}") << folder << onlyLocal;
        QTest::newRow("root is a number") << 200 << QByteArray("42") << folder << onlyLocal;
        // Without a url, this product's only version is not listed.
        QTest::newRow("version lacks its url")
            << 200
            << json("[{'name': 'P', 'versions': [{'number': '1', 'date': 'd',"
                    " 'filename': 'p.sqlite'}]}]")
            << folder << onlyLocal;
        QTest::newRow("version is not an object")
            << 200 << json("[{'name': 'P', 'versions': ['1.0']}]") << folder << onlyLocal;
        QTest::newRow("versions is not an array")
            << 200 << json("[{'name': 'P', 'versions': {'number': '1'}}]") << folder << onlyLocal;
        QTest::newRow("product name is an object")
            << 200 << json("[{'name': {'x': 1}, 'versions': []}]") << folder << onlyLocal;
        QTest::newRow("empty catalogue") << 200 << QByteArray("[]") << folder << onlyLocal;
    }
    void mergeListsCatalogueThenLocalReleases() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, folder);
        QFETCH(QStringList, rows);
        // mergeCatalogue takes the raw status, the body and the folder entries and returns records
        // in listing order. Only the records are compared here.
        QCOMPARE(describe(mergeCatalogue(status, body, folderOf(folder)).records), rows);
    }

    void refusedReleasesAreReportedForTheLog() {
        const QByteArray body =
            "[" + product("P", {version("1", "../up.sqlite", "https://h/a.zip")}) + "]";
        // The folder is empty, so any record could only come from the catalogue.
        const CatalogueListing listing = mergeCatalogue(200, body, {});
        QVERIFY(listing.records.empty());
        // The single refused release yields exactly one problem line, and that line names its file
        // name.
        QCOMPARE(listing.problems.size(), 1);
        QVERIFY(listing.problems.first().contains(QStringLiteral("../up.sqlite")));
    }

    void rowTextsAndMessages() {
        // An empty release number gives an empty column instead of a bare label.
        QCOMPARE(CatalogueTexts::releaseColumn(QString()), QString());
        QCOMPARE(CatalogueTexts::releaseColumn(QStringLiteral("2.1")),
                 QStringLiteral("Release 2.1"));
        QCOMPARE(CatalogueTexts::dateColumn(QStringLiteral("2024-01-02")),
                 QStringLiteral("On 2024-01-02"));
        QCOMPARE(CatalogueTexts::extractFailed(QStringLiteral("a.zip")),
                 QStringLiteral("Failed to extract file a.zip.\n\nPlease open a support ticket or "
                                "try again later."));
        QCOMPARE(CatalogueTexts::downloadFailed(QStringLiteral("a.zip")),
                 QStringLiteral("Failed to download file a.zip.\n\nPlease open a support ticket "
                                "or try again later."));
        QCOMPARE(CatalogueTexts::retrieveFailed(QStringLiteral("Connection refused"), 1),
                 QStringLiteral("Unable to retrieve database\n\nConnection refused (1)"));
    }

    void progress_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("percent");
        // The percent is received * 100 / total, so 85 * 100 / 200 gives 42.5.
        QTest::newRow("part way") << qint64(85) << qint64(200) << 42.5;
        QTest::newRow("done") << qint64(200) << qint64(200) << 100.0;
        // A total of -1 or 0 yields 0 instead of dividing, and 300 of 200 is capped at 100.
        QTest::newRow("unknown total") << qint64(5000) << qint64(-1) << 0.0;
        QTest::newRow("zero total") << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("more than announced") << qint64(300) << qint64(200) << 100.0;
    }
    void progress() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(double, percent);
        QCOMPARE(CatalogueTexts::progressPercent(received, total), percent);
        // The double goes in as a QVariant tag and must come back unchanged.
        QCOMPARE(CatalogueTexts::progressOf(percent), std::optional<double>(percent));
    }

    void progressTagsThatAreNotNumbers() {
        QCOMPARE(CatalogueTexts::progressOf(QVariant()), std::nullopt);
        // Non-numeric text such as the Local tag is not a progress value, but numeric text like
        // "42.5" converts.
        QCOMPARE(CatalogueTexts::progressOf(QStringLiteral("Local")), std::nullopt);
        QCOMPARE(CatalogueTexts::progressOf(QStringLiteral("42.5")), std::optional<double>(42.5));
    }

    void onlyWhatIsMissingAndCanBeFetchedIsQueued() {
        const auto release = [](const char* filename, const char* url, qint64 row) {
            ReleaseRecord record;
            record.filename = QString::fromLatin1(filename);
            record.url = QString::fromLatin1(url);
            record.rowIndex = row;
            return record;
        };
        // Only rows 1 and 4 qualify, being absent from disk and having a url. here is on disk,
        // mine is on disk without a url, and gone is missing but has no url to fetch from.
        const std::vector<ReleaseRecord> selection{
            release("here.sqlite", "https://h/here.zip", 0),
            release("missing.sqlite", "https://h/missing.zip", 1), release("mine.sqlite", "", 2),
            release("gone.sqlite", "", 3), release("later.sqlite", "https://h/later.zip", 4)};
        const QStringList onDisk{QStringLiteral("here.sqlite"), QStringLiteral("mine.sqlite")};
        const std::vector<ReleaseRecord> queue = releasesToFetch(
            selection, [&onDisk](const QString& filename) { return onDisk.contains(filename); });
        QCOMPARE(queue.size(), size_t(2));
        QCOMPARE(queue[0], selection[1]);
        // The queue keeps selection order and whole records, row index included.
        QCOMPARE(queue[1], selection[4]);
    }

    void versionsFolderMakesItselfAndClearsOnlyLeftovers() {
        QTemporaryDir root;
        // Constructing the folder already creates app/versions, which is checked below before
        // anything is written.
        const VersionsFolder folder(root.filePath(QStringLiteral("app")));
        const QString path = folder.localPath(QStringLiteral("a.sqlite"));
        QCOMPARE(path, root.filePath(QStringLiteral("app/versions/a.sqlite")));
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("app/versions"))).isDir());
        QVERIFY(!folder.fileExists(QStringLiteral("a.sqlite")));

        const QStringList kept{QStringLiteral("a.sqlite"), QStringLiteral(".keep"),
                               QStringLiteral("archive.zip"), QStringLiteral("notes.part")};
        // Leftovers are the dot-prefixed names ending in .part or carrying .unpacking, including
        // the -shm side file. .keep and notes.part each have only one of those traits, so they
        // stay.
        const QStringList leftovers{QStringLiteral(".archive.zip.part"),
                                    QStringLiteral(".a.sqlite.unpacking"),
                                    QStringLiteral(".a.sqlite.unpacking-shm")};
        for (const QString& name : kept + leftovers) {
            QFile file(folder.localPath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QDir(folder.path()).mkdir(QStringLiteral("b.sqlite"));
        QVERIFY(folder.fileExists(QStringLiteral("a.sqlite")));
        // fileExists answers only for files, so the folder b.sqlite does not count.
        QVERIFY(!folder.fileExists(QStringLiteral("b.sqlite")));

        folder.removeLeftovers();
        QStringList left =
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QStringList expected = kept + QStringList{QStringLiteral("b.sqlite")};
        expected.sort();
        left.sort();
        QCOMPARE(left, expected);

        // Every item is offered to the merge, with today's date for files made now.
        const std::vector<LocalEntry> entries = folder.entries();
        // entries() lists every remaining item, the b.sqlite folder included, and isFile is false
        // only for that folder.
        QCOMPARE(qsizetype(entries.size()), expected.size());
        for (const LocalEntry& entry : entries) {
            QCOMPARE(entry.created, QDate::currentDate());
            QCOMPARE(entry.isFile, entry.name != QStringLiteral("b.sqlite"));
        }
        // removeRelease reports success for the file and refuses the folder.
        QVERIFY(folder.removeRelease(QStringLiteral("a.sqlite")));
        QVERIFY(!folder.removeRelease(QStringLiteral("b.sqlite")));
        QVERIFY(!folder.fileExists(QStringLiteral("a.sqlite")));
    }

    // Archives arrive in a folder of their own that only this user can enter, and nothing of
    // them outlives a run.
    void downloadFolderIsPrivateAndClearedWhenIdle() {
        QTemporaryDir root;
        const VersionsFolder folder(root.filePath(QStringLiteral("app")));
        // Archives go to the hidden .downloads folder inside the versions folder, which is created
        // with mode 0700.
        const QString downloads = folder.path() + QStringLiteral("/.downloads");
        QCOMPARE(folder.downloadFolder(), downloads);
        QCOMPARE(modeOf(downloads), 0700u);

        QTemporaryDir outside;
        const QString kept = outside.filePath(QStringLiteral("kept.txt"));
        QVERIFY(writeFile(kept));
        for (const QString& name : {QStringLiteral("ui.zip"), QStringLiteral(".ui.zip.part")})
            QVERIFY(writeFile(downloads + QLatin1Char('/') + name));
        // A symlink to a file outside checks that clearing removes the link and not its target.
        QVERIFY(QFile::link(kept, downloads + QStringLiteral("/link.zip")));
        // The folder's mode is loosened so that the next downloadFolder call must restore 0700.
        QVERIFY(::chmod(QFile::encodeName(downloads).constData(), 0755) == 0);
        folder.removeLeftovers();
        QVERIFY(QDir(downloads).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot));
        QVERIFY(QFileInfo::exists(kept));
        // A folder of ours that was opened up is closed again when it is next used.
        QCOMPARE(folder.downloadFolder(), downloads);
        QCOMPARE(modeOf(downloads), 0700u);

        // A link planted at the name is neither written through nor emptied.
        QVERIFY(QDir(downloads).removeRecursively());
        // The name now points at outside, so downloadFolder must pick another real folder instead
        // of following the link.
        QVERIFY(QFile::link(outside.path(), downloads));
        const QString chosen = folder.downloadFolder();
        QVERIFY(!chosen.isEmpty());
        QVERIFY(chosen != downloads);
        QVERIFY(QFileInfo(chosen).isDir() && !QFileInfo(chosen).isSymLink());
        QCOMPARE(modeOf(chosen), 0700u);
        // Clearing after that leaves outside holding only kept.txt.
        folder.removeLeftovers();
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("kept.txt")});
    }

    // A download folder that is another user's is theirs: nothing in it is removed, and the
    // archives go to a fresh folder of our own. The folder here is the test's, so it is the
    // versions folder's user that is another.
    void anotherUsersDownloadFolderIsNeitherEmptiedNorUsed() {
        QTemporaryDir root;
        const QString application = root.filePath(QStringLiteral("app"));
        // Created as the current user, who therefore owns the folder on disk.
        const QString downloads = VersionsFolder(application).downloadFolder();
        const QString archive = downloads + QStringLiteral("/ui.zip");
        QVERIFY(writeFile(archive));

        // The second argument makes the expected owner a different user id, so the folder on disk
        // counts as foreign.
        const VersionsFolder another(application, PrivateFolder::currentUser() + 4242);
        another.removeLeftovers();
        QVERIFY(QFileInfo::exists(archive));
        const QString chosen = another.downloadFolder();
        // The replacement is a sibling whose name is the downloads path plus a dash and a suffix.
        QVERIFY2(chosen.startsWith(downloads + QLatin1Char('-')), qPrintable(chosen));
        QCOMPARE(modeOf(chosen), 0700u);
        // The foreign folder still holds only its archive.
        QCOMPARE(QDir(downloads).entryList(QDir::Files), QStringList{QStringLiteral("ui.zip")});
    }

private:
    static unsigned modeOf(const QString& path) {
        struct stat info {};
        // lstat, not stat, so a link reports its own mode instead of its target's. A missing path
        // gives 0.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return 0;
        // Only the permission bits are kept, so the result compares directly with 0700.
        return info.st_mode & 0777;
    }

    static bool writeFile(const QString& path) {
        QFile file(path);
        // Writes one byte, so the file exists and has content.
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }
};

LOREBOOK_TEST_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
