/*
 * Tests buildSite, which reads a JSON manifest naming release databases and installers under `in/`
 * and writes a site tree. The site holds a release catalogue, one zip per release, the application
 * feeds and the copied installers. initTestCase fills one temporary folder with every input the
 * tests need, and each test then builds into its own output folder in that same directory. The
 * checks cover the exact files written, the catalogue JSON, the zip contents, the XML feeds, a
 * round trip through the program's own feed reader, byte-identical rebuilds, and a table of
 * faults. Each fault must raise InvalidArgumentError and leave no output folder.
 */
#include "Errors.h"
#include "PublishFixtures.h"
#include "ReleaseGenerator.h"
#include "SiteBuild.h"
#include "TestMain.h"
#include "VersionFeed.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

#include <archive.h>
#include <archive_entry.h>
#include <pugixml.hpp>

using PublishFixtures::writeFile;

namespace {

// JSON and messages are written with ' for " here, to keep the tables readable (moc cannot
// read raw strings inside macros).
QByteArray quoted(QByteArray text) {
    // Every single quote becomes a double quote, including those in expected messages. So `'P' 2`
    // in a table is matched against `"P" 2` in the error text.
    return text.replace('\'', '"');
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives empty bytes, so a later comparison fails instead of the
    // test aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeSmallRelease(const QString& path, const QByteArray& title) {
    // Two rows: a top-level row with id 1, and a "Child" row with id 2 whose parent is 1.
    writeReleaseRows(path, {{1, std::nullopt, title, "<h1>" + title + "</h1>"},
                            {2, 1, "Child", "<p>child</p>"}});
}

// Every file below `root`, by relative path, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& root) {
    // A QMap keeps its keys sorted, so keys() can be compared against a list written in sorted
    // order.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are paths relative to `root`, so two site folders built from the same manifest map
        // to equal keys.
        files.insert(QDir(root).relativeFilePath(path), readAll(path));
    }
    return files;
}

struct ZipEntry {
    QString name;
    QByteArray bytes;
};

std::vector<ZipEntry> readZip(const QString& path) {
    std::vector<ZipEntry> entries;
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    // Only the zip format is enabled. An archive that cannot be opened stops the whole test run.
    if (archive_read_open_filename(zip, QFile::encodeName(path).constData(), 65536) != ARCHIVE_OK)
        qFatal("cannot open %s", qPrintable(path));
    archive_entry* entry = nullptr;
    // Stops at the end of the archive or at the first header that fails to read. Entries keep
    // their order in the archive.
    while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
        ZipEntry item{QString::fromUtf8(archive_entry_pathname_utf8(entry)), {}};
        char buffer[65536];
        // archive_read_data returns 0 at the end of an entry and a negative value on error, and
        // either one ends the copy loop.
        for (la_ssize_t got; (got = archive_read_data(zip, buffer, sizeof buffer)) > 0;)
            item.bytes.append(buffer, got);
        entries.push_back(item);
    }
    archive_read_free(zip);
    return entries;
}

} // namespace

class TestPublishBuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before any test function. Every input below lives under `in/` and is shared by all the
    // tests.
    void initTestCase() {
        QVERIFY(mDir.isValid());
        QVERIFY(QDir(mDir.path()).mkdir(QStringLiteral("in")));
        writeSmallRelease(input(QStringLiteral("guide.sqlite")), "Guide");
        writeSmallRelease(input(QStringLiteral("api.sqlite")), "API");
        // These exact bytes are hashed later to check the SHA-256 that the feed reports for the
        // Linux installer.
        writeFile(mDir.path(), QStringLiteral("in/lorebook.deb"), "an installer");
        // A file that is not a database, for the "not a release" fault.
        writeFile(mDir.path(), QStringLiteral("in/notes.txt"), "plain text, no database");
        // A release left in WAL mode: its header says so even once the log is folded in.
        {
            // The database handle is scoped to the braces, so it is closed before any build opens
            // the file.
            writeSmallRelease(input(QStringLiteral("wal.sqlite")), "WAL");
            SQLite::Database db(
                QFile::encodeName(input(QStringLiteral("wal.sqlite"))).toStdString(),
                SQLite::OPEN_READWRITE);
            db.exec("PRAGMA journal_mode=WAL");
        }
        // A database with a file named after it plus "-journal" beside it, for the "pending
        // journal" fault.
        writeSmallRelease(input(QStringLiteral("journal.sqlite")), "Journal");
        writeFile(mDir.path(), QStringLiteral("in/journal.sqlite-journal"), "pending");
        {
            // A database with an `objects` table but no `content` column, for the "no content
            // column" fault.
            SQLite::Database db(
                QFile::encodeName(input(QStringLiteral("nocontent.sqlite"))).toStdString(),
                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE objects (id INTEGER, name TEXT, parent INTEGER)");
        }
        writeFile(mDir.path(), QStringLiteral("in/manifest.json"), goodManifest());
        // Has the same base name as in/lorebook.deb but lives in another folder, for the installer
        // name-clash faults.
        writeFile(mDir.path(), QStringLiteral("in/beta/lorebook.deb"), "another installer");
        writeDamagedRelease(input(QStringLiteral("damaged.sqlite")));
    }

    void writesTheCatalogueArchivesAndFeeds() {
        const QString site = mDir.filePath(QStringLiteral("site"));
        const SiteBuildReport report = buildSite(input(QStringLiteral("manifest.json")), site,
                                                 QStringLiteral("http://127.0.0.1:8123/"));
        // Two products with one version each give two releases.
        QCOMPARE(report.releases, 2);
        // The product with a `filename` gets a zip named after it, and the product without one
        // gets a zip named from its release file. Both feeds use in/lorebook.deb, yet it is
        // published once.
        QCOMPARE(
            filesBelow(site).keys(),
            (QStringList{QStringLiteral("updater/lorebook/applications.xml"),
                         QStringLiteral("updater/lorebook/beta/applications.xml"),
                         QStringLiteral("updater/lorebook/databases/LorebookUserGuide-1.0.zip"),
                         QStringLiteral("updater/lorebook/databases/api.zip"),
                         QStringLiteral("updater/lorebook/databases/releases.json"),
                         QStringLiteral("updater/lorebook/downloads/lorebook.deb")}));

        // ordered_json keeps the written key order, so comparing the dump also checks the order of
        // keys and products.
        const auto catalogue = nlohmann::ordered_json::parse(
            readAll(site + QStringLiteral("/updater/lorebook/databases/releases.json"))
                .toStdString());
        // API's version is a JSON number in the manifest but is written as the string '2'. Its
        // filename falls back to the release file's name, and each url is the base address plus
        // the zip's path in the site.
        QCOMPARE(catalogue.dump(), quoted("[{'name':'Lorebook User Guide','versions':["
                                          "{'number':'1.0','date':'2026-12-01',"
                                          "'filename':'LorebookUserGuide-1.0.sqlite',"
                                          "'url':'http://127.0.0.1:8123/updater/lorebook/"
                                          "databases/LorebookUserGuide-1.0.zip'}]},"
                                          "{'name':'API','versions':[{'number':'2',"
                                          "'date':'2026-11-30','filename':'api.sqlite',"
                                          "'url':'http://127.0.0.1:8123/updater/lorebook/"
                                          "databases/api.zip'}]}]")
                                       .toStdString());

        const std::vector<ZipEntry> entries =
            readZip(site + QStringLiteral("/updater/lorebook/databases/LorebookUserGuide-1.0.zip"));
        QCOMPARE(entries.size(), size_t(1));
        // The archive ends with its end record: no padding that strict readers refuse.
        QVERIFY(
            readAll(site + QStringLiteral("/updater/lorebook/databases/LorebookUserGuide-1.0.zip"))
                .right(22)
                .startsWith("PK\x05\x06"));
        QCOMPARE(entries[0].name, QStringLiteral("LorebookUserGuide-1.0.sqlite"));
        // The zip holds the release file's bytes unchanged, under the published filename.
        QVERIFY(entries[0].bytes == readAll(input(QStringLiteral("guide.sqlite"))));

        pugi::xml_document feed;
        QVERIFY(feed.load_file(
            QFile::encodeName(site + QStringLiteral("/updater/lorebook/applications.xml"))
                .constData()));
        // The first element inside the feed's root element is the application's entry.
        const pugi::xml_node entry = feed.first_child().first_child();
        QCOMPARE(QString::fromUtf8(entry.attribute("AppName").value()),
                 QStringLiteral("Tesselware Documentation Viewer"));
        QCOMPARE(QString::fromUtf8(entry.child("CurrentBuildVersion").text().get()),
                 QStringLiteral("16"));
        // The `&` and `<` in the changes text must come back intact after being written into XML.
        QCOMPARE(QString::fromUtf8(entry.child("Changes").text().get()),
                 QStringLiteral("Faster & calmer <3"));
        QCOMPARE(QString::fromUtf8(entry.child("LinuxDownload").text().get()),
                 QStringLiteral("http://127.0.0.1:8123/updater/lorebook/downloads/lorebook.deb"));
        QCOMPARE(QByteArray(entry.child("LinuxSHA256").text().get()),
                 QCryptographicHash::hash("an installer", QCryptographicHash::Sha256).toHex());
        QCOMPARE(QString::fromUtf8(entry.child("OSXDownload").text().get()),
                 QStringLiteral("https://downloads.example/lorebook.dmg"));
        // The macOS installer is given only as an address in the manifest, so no hash can be
        // written for it.
        QVERIFY(entry.child("OSXSHA256").empty());

        pugi::xml_document beta;
        QVERIFY(beta.load_file(
            QFile::encodeName(site + QStringLiteral("/updater/lorebook/beta/applications.xml"))
                .constData()));
        // The beta feed carries the beta block's own build number, 17, not the application's 16.
        QCOMPARE(QString::fromUtf8(
                     beta.first_child().first_child().child("CurrentBuildVersion").text().get()),
                 QStringLiteral("17"));
    }

    void theProgramsFeedReaderReadsTheWrittenFeed() {
        const QString site = mDir.filePath(QStringLiteral("feed-site"));
        buildSite(input(QStringLiteral("manifest.json")), site,
                  QStringLiteral("https://docs.example"));
        // Reads the written feed with the program's own parser for the current platform, filtered
        // by application name.
        const std::optional<QList<FeedEntry>> entries = matchingFeedEntries(
            readAll(site + QStringLiteral("/updater/lorebook/applications.xml")),
            QStringLiteral("Tesselware Documentation Viewer"), FeedPlatform::current());
        QVERIFY(entries);
        QCOMPARE(entries->size(), 1);
        const FeedEntry& entry = entries->first();
        // Major 1, minor 0, bug 2 and build 16 from the manifest format as "1.0.2 (BUILD 16)".
        QCOMPARE(versionText(entry.majorVersion, entry.minorVersion, entry.bugVersion,
                             entry.buildVersion),
                 QStringLiteral("1.0.2 (BUILD 16)"));
        QCOMPARE(entry.changes, QStringLiteral("Faster & calmer <3"));
#ifdef Q_OS_MACOS
        // On macOS the entry points at the manifest's url. On other platforms the test expects the
        // Linux installer under the base address, along with its hash.
        QCOMPARE(entry.downloadAddress, QStringLiteral("https://downloads.example/lorebook.dmg"));
#else
        QCOMPARE(entry.downloadAddress,
                 QStringLiteral("https://docs.example/updater/lorebook/downloads/lorebook.deb"));
        QCOMPARE(entry.downloadSha256.toLatin1(),
                 QCryptographicHash::hash("an installer", QCryptographicHash::Sha256).toHex());
#endif
    }

    void twoBuildsAreByteIdentical() {
        const QString first = mDir.filePath(QStringLiteral("first"));
        const QString second = mDir.filePath(QStringLiteral("second"));
        buildSite(input(QStringLiteral("manifest.json")), first,
                  QStringLiteral("https://docs.example"));
        // A different time zone must not change the archives' stored times.
        qputenv("TZ", "Pacific/Kiritimati");
        tzset();
        buildSite(input(QStringLiteral("manifest.json")), second,
                  QStringLiteral("https://docs.example"));
        qunsetenv("TZ");
        tzset();
        const QMap<QString, QByteArray> a = filesBelow(first);
        // The same six files as the first build test.
        QCOMPARE(a.size(), 6);
        // Map equality compares every relative path and every file's bytes.
        QVERIFY(a == filesBelow(second));
    }

    void manifestFaultsAreReportedAndWriteNothing_data() {
        // Each row gives the `versions` array of a single product named 'P', the base address, and
        // a part of the expected message.
        QTest::addColumn<QByteArray>("versions");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("message");
        const QString base = QStringLiteral("https://docs.example");
        // The two filenames differ only in case and still clash. The message names the later
        // version as the one reusing the name.
        QTest::newRow("duplicate filename")
            << QByteArray(
                   "{'number': '1', 'date': 'd', 'release': 'guide.sqlite', 'filename': "
                   "'x.sqlite'},"
                   "{'number': '2', 'date': 'd', 'release': 'api.sqlite', 'filename': 'X.sqlite'}")
            << base << "'P' 2: the filename 'X.sqlite' is already used by 'P' 1.";
        QTest::newRow("missing file")
            << QByteArray("{'number': '1', 'date': 'd', 'release': 'gone.sqlite'}") << base
            << "cannot be published: it does not exist.";
        QTest::newRow("not a release")
            << QByteArray(
                   "{'number': '1', 'date': 'd', 'release': 'notes.txt', 'filename': 'n.sqlite'}")
            << base << "cannot be published: it is not a SQLite database.";
        QTest::newRow("WAL release")
            << QByteArray("{'number': '1', 'date': 'd', 'release': 'wal.sqlite'}") << base
            << "it is in WAL mode";
        QTest::newRow("pending journal")
            << QByteArray("{'number': '1', 'date': 'd', 'release': 'journal.sqlite'}") << base
            << "'journal.sqlite-journal' lies beside it";
        QTest::newRow("no content column")
            << QByteArray("{'number': '1', 'date': 'd', 'release': 'nocontent.sqlite'}") << base
            << "its table 'objects' has no column 'content'.";
        QTest::newRow("path as filename")
            << QByteArray("{'number': '1', 'date': 'd', 'release': 'guide.sqlite', 'filename': "
                          "'../x.sqlite'}")
            << base << "the filename '../x.sqlite' is not a plain file name.";
        QTest::newRow("hidden filename") << QByteArray("{'number': '1', 'date': 'd', 'release': "
                                                       "'guide.sqlite', 'filename': '.x.sqlite'}")
                                         << base << "'.x.sqlite' begins with '.'";
        QTest::newRow("other extension")
            << QByteArray(
                   "{'number': '1', 'date': 'd', 'release': 'guide.sqlite', 'filename': 'x.db'}")
            << base << "'x.db' does not end in '.sqlite'";
        QTest::newRow("plain http elsewhere")
            << QByteArray("{'number': '1', 'date': 'd', 'release': 'guide.sqlite'}")
            << QStringLiteral("http://docs.example")
            << "--base-url: the viewer would not fetch from it";
        QTest::newRow("missing key") << QByteArray("{'number': '1', 'release': 'guide.sqlite'}")
                                     << base << "version 1 of 'P': 'date' is missing.";
    }
    void manifestFaultsAreReportedAndWriteNothing() {
        QFETCH(QByteArray, versions);
        QFETCH(QString, baseUrl);
        QFETCH(QString, message);
        // Every row writes to the same faulty.json, overwriting the previous row's manifest.
        writeFile(mDir.path(), QStringLiteral("in/faulty.json"),
                  quoted("{'products': [{'name': 'P', 'versions': [" + versions + "]}]}"));
        const QString site = mDir.filePath(QStringLiteral("faulty-site"));
        try {
            // Only InvalidArgumentError is caught. Any other exception escapes and fails the row.
            buildSite(input(QStringLiteral("faulty.json")), site, baseUrl);
            QFAIL("the build went through");
        } catch (const InvalidArgumentError& failure) {
            // The expected text goes through quoted() as well, so it matches messages that contain
            // double quotes. On failure the whole message is printed.
            QVERIFY2(failure.message().contains(QString::fromUtf8(quoted(message.toUtf8()))),
                     qPrintable(failure.message()));
        }
        // A refused build must leave no output folder, so each check has to run before anything is
        // written.
        QVERIFY(!QFileInfo::exists(site));
    }

    void siteFaultsAreReportedAndWriteNothing_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("message");
        const QString base = QStringLiteral("https://docs.example");
        // One valid product, reused by the installer rows so that only the application and beta
        // parts differ.
        const QByteArray release =
            "'products': [{'name': 'P', 'versions': [{'number': '1', 'date': 'd', "
            "'release': 'guide.sqlite'}]}]";
        const QByteArray application = "'name': 'Viewer', 'major': 1, 'minor': 0, 'bug': 0, "
                                       "'build': 1, ";
        // The manifest is valid; only the base address, which carries a query, is at fault.
        QTest::newRow("base address with a query")
            << goodManifest() << QStringLiteral("https://docs.example/?channel=1")
            << "--base-url 'https://docs.example/?channel=1' is not an http or https address.";
        QTest::newRow("release its quick check finds damaged")
            << QByteArray("{'products': [{'name': 'P', 'versions': [{'number': '1', 'date': "
                          "'d', 'release': 'damaged.sqlite'}]}]}")
            << base << "quick check finds it damaged";
        // The beta feed's installers are checked before anything is written, like the
        // application's.
        QTest::newRow("missing beta installer")
            << "{" + release + ", 'application': {" + application +
                   "'linux': {'file': 'lorebook.deb'}}, 'beta': {" + application +
                   "'linux': {'file': 'missing.deb'}}}"
            << base
            << QStringLiteral("the installer '%1' does not exist.")
                   .arg(input(QStringLiteral("missing.deb")));
        // The two installers come from different folders but share a base name, and both would
        // land in downloads/ under that name.
        QTest::newRow("two installers under one name")
            << "{" + release + ", 'application': {" + application +
                   "'linux': {'file': 'lorebook.deb'}}, 'beta': {" + application +
                   "'linux': {'file': 'beta/lorebook.deb'}}}"
            << base
            << QStringLiteral("the installers '%1' and '%2' would both be published as "
                              "'lorebook.deb'.")
                   .arg(input(QStringLiteral("lorebook.deb")),
                        input(QStringLiteral("beta/lorebook.deb")));
        // The same clash inside a single feed, between its Linux and macOS installers.
        QTest::newRow("two installers of one feed under one name")
            << "{" + release + ", 'application': {" + application +
                   "'linux': {'file': 'lorebook.deb'}, 'osx': {'file': 'beta/lorebook.deb'}}}"
            << base << "would both be published as 'lorebook.deb'.";
    }
    void siteFaultsAreReportedAndWriteNothing() {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, baseUrl);
        QFETCH(QString, message);
        writeFile(mDir.path(), QStringLiteral("in/site-faults.json"), quoted(manifest));
        const QString site =
            mDir.filePath(QStringLiteral("site-") + QString::fromUtf8(QTest::currentDataTag()));
        try {
            buildSite(input(QStringLiteral("site-faults.json")), site, baseUrl);
            QFAIL("the build went through");
        } catch (const InvalidArgumentError& failure) {
            QVERIFY2(failure.message().contains(QString::fromUtf8(quoted(message.toUtf8()))),
                     qPrintable(failure.message()));
        }
        QVERIFY(!QFileInfo::exists(site));
    }

private:
    // A release whose file is whole and whose table is there, with a page of its rows
    // overwritten: only SQLite's own check of the file finds it.
    static void writeDamagedRelease(const QString& path) {
        std::vector<ReleaseRow> rows;
        // 400 rows of 200 bytes each, about 80000 bytes of content, so the file reaches well past
        // the damaged offset. Each row's filler letter follows i mod 26.
        for (int i = 1; i <= 400; ++i)
            rows.push_back({i, std::nullopt, "Row " + QByteArray::number(i),
                            QByteArray(200, char('a' + i % 26))});
        writeReleaseRows(path, rows);
        QFile file(path);
        // Writes 64 bytes of 0xff at offset 4096 * 5 + 8 = 20488, which is 8 bytes into the sixth
        // 4096-byte block of the file. The length and the table are left as they were.
        if (!file.open(QIODevice::ReadWrite) || !file.seek(4096 * 5 + 8) ||
            file.write(QByteArray(64, '\xff')) != 64)
            qFatal("cannot damage %s", qPrintable(path));
    }

    QString input(const QString& name) const {
        // Resolves a name inside the shared input folder.
        return mDir.filePath(QStringLiteral("in/") + name);
    }

    static QByteArray goodManifest() {
        // Two products, where only the guide sets a filename and gives its version as a string.
        // The application has a Linux installer file and a macOS address only. The beta block
        // reuses the same Linux installer with build 17 and gives no changes text.
        return quoted(
            "{"
            "'products': ["
            "{'name': 'Lorebook User Guide', 'versions': ["
            "{'number': '1.0', 'date': '2026-12-01', 'release': 'guide.sqlite',"
            "'filename': 'LorebookUserGuide-1.0.sqlite'}]},"
            "{'name': 'API', 'versions': [{'number': 2, 'date': '2026-11-30', 'release': "
            "'api.sqlite'}]}"
            "],"
            "'application': {'name': 'Tesselware Documentation Viewer', 'major': 1, 'minor': 0,"
            "'bug': 2, 'build': 16, 'changes': 'Faster & calmer <3',"
            "'linux': {'file': 'lorebook.deb'},"
            "'osx': {'url': 'https://downloads.example/lorebook.dmg'}},"
            "'beta': {'name': 'Tesselware Documentation Viewer', 'major': 1, 'minor': 1,"
            "'bug': 0, 'build': 17, 'linux': {'file': 'lorebook.deb'}}"
            "}");
    }

    // Removed with all its contents when the test object is destroyed. Every test builds its
    // output folder somewhere inside it.
    QTemporaryDir mDir;
};

LOREBOOK_TEST_MAIN(TestPublishBuild)
#include "tst_publish_build.moc"
