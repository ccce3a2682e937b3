/*
 * Tests ReleaseUnpacker::unpackRelease, which takes one named entry out of a ZIP archive and puts
 * it into a versions folder. initTestCase builds the release bytes once from real SQLite files.
 * init gives each test a fresh temporary tree: a versions folder holding an old release and
 * another release, and an "outside" folder beside it that an escaping entry would reach. Every
 * failure test snapshots the whole tree before the call and compares it afterwards. A refused
 * archive, a disk fault or a bad name must therefore leave every file exactly as it was.
 * Hand-built helpers supply a ZIP64 archive that declares a huge size in a few bytes, and a
 * resource limit that makes writes fail as a full disk would.
 */
#include "ReleaseGenerator.h"
#include "ReleaseUnpacker.h"
#include "TestMain.h"
#include "ZipFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

using ZipFixtures::Entry;

namespace {

// Returns the bytes of a one-row release whose single page is named `pageName`. Different names
// give different bytes, which initTestCase checks.
QByteArray releaseBytes(const QString& folder, const QByteArray& pageName) {
    const QString path = folder + QStringLiteral("/made.sqlite");
    // The fixed file is removed first, so the database written below is never one left over from
    // an earlier call.
    QFile::remove(path);
    writeReleaseRows(path, {{1, std::nullopt, pageName, "<p>" + pageName + "</p>"}});
    return ZipFixtures::readFile(path);
}

// Every file and folder under `root` with a digest of its bytes (links shown as links), so
// that a comparison proves nothing was added, removed or changed anywhere.
std::map<QString, QByteArray> snapshot(const QString& root) {
    // A sorted map keyed by relative path, so two snapshots compare equal whatever order the walk
    // visits entries in.
    std::map<QString, QByteArray> files;
    // Hidden and System are included so that journal files and similar entries are counted too.
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        const QString name = QDir(root).relativeFilePath(info.filePath());
        // The link test comes before isDir because QFileInfo::isDir follows links: a link to a
        // folder would otherwise be recorded as a plain folder.
        if (info.isSymLink())
            files[name] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            files[name] = "folder";
        else
            files[name] = QCryptographicHash::hash(ZipFixtures::readFile(info.filePath()),
                                                   QCryptographicHash::Sha256);
    }
    return files;
}

// A release whose schema is whole, so it opens and names its table and columns, while the pages
// of its rows are overwritten: only a look at the pages themselves finds the damage.
QByteArray damagedRelease(const QString& path) {
    std::vector<ReleaseRow> rows;
    // 40 rows of 3000 filler bytes come to about 120 KB, so the file spans many pages.
    const QByteArray filler(3000, 'p');
    for (qint64 id = 1; id <= 40; ++id)
        rows.push_back({id, std::nullopt, "Page " + QByteArray::number(id), filler});
    writeReleaseRows(path, rows);
    QByteArray bytes = ZipFixtures::readFile(path);
    // Taken as SQLite's default page size.
    const qsizetype pageSize = 4096;
    // With fewer than 8 pages, the overwrite below could reach the end of the file. An empty
    // result makes initTestCase's check fail instead.
    if (bytes.size() < 8 * pageSize)
        return {};
    // Overwrites bytes 8192 to 24575 (pages 3 to 6) with 0xff and keeps the file's length. Page 1,
    // with the header and schema, stays intact.
    bytes.replace(2 * pageSize, 4 * pageSize, QByteArray(4 * pageSize, '\xff'));
    return bytes;
}

// Makes writes past `bytes` fail as a full disk would, while it lives.
class FileSizeLimit {
public:
    // Only the soft limit is lowered, so the destructor can raise it again. SIGXFSZ is ignored so
    // that a write past the limit fails with an error instead of killing the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        mSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is restored before the handler, so no SIGXFSZ can arrive once the old handler
        // is back.
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSavedHandler);
    }

private:
    rlimit mSaved{};
    void (*mSavedHandler)(int) = nullptr;
};

// Writes the least significant byte first. For example, value 0x0102 with 2 bytes gives 0x02 then
// 0x01.
void appendLittleEndian(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A ZIP (with the ZIP64 records its sizes need) whose one stored entry declares `declared`
// bytes in its headers and in the directory, while only `data` follows: what an archive that
// claims a huge release looks like, written in a few bytes.
QByteArray archiveDeclaring(const QByteArray& name, quint64 declared, const QByteArray& data) {
    // ZIP64 extra field: id 1, then 16 data bytes holding both sizes as 8-byte values. The same
    // field is written into both the local header and the directory entry.
    const auto sizes = [&](QByteArray& out) {
        appendLittleEndian(out, 0x0001, 2); // the ZIP64 extra field
        appendLittleEndian(out, 16, 2);
        appendLittleEndian(out, declared, 8); // uncompressed
        appendLittleEndian(out, declared, 8); // compressed: stored as it is
    };
    QByteArray zip;
    appendLittleEndian(zip, 0x04034b50, 4);
    // Version needed 45, which ZIP64 requires; flags 0; method 0, meaning stored; then the time
    // and date fields.
    for (const quint64 field : {45, 0, 0, 0, 0x21})
        appendLittleEndian(zip, field, 2);
    // The CRC stays 0; the entry ends before its declared size anyway.
    appendLittleEndian(zip, 0, 4); // CRC-32
    // 0xffffffff in both 32-bit size fields tells the reader to take the sizes from the ZIP64
    // extra field.
    appendLittleEndian(zip, 0xffffffff, 4);
    appendLittleEndian(zip, 0xffffffff, 4);
    appendLittleEndian(zip, quint64(name.size()), 2);
    // Extra field length 20: 2 bytes of id, 2 bytes of size, 16 bytes of data.
    appendLittleEndian(zip, 20, 2);
    zip += name;
    sizes(zip);
    zip += data;

    // The directory's offset, needed by both end records.
    const quint64 directoryAt = quint64(zip.size());
    QByteArray directory;
    appendLittleEndian(directory, 0x02014b50, 4);
    // Version made by and version needed (both 45), then flags, method, time and date.
    for (const quint64 field : {45, 45, 0, 0, 0, 0x21})
        appendLittleEndian(directory, field, 2);
    appendLittleEndian(directory, 0, 4);
    appendLittleEndian(directory, 0xffffffff, 4);
    appendLittleEndian(directory, 0xffffffff, 4);
    appendLittleEndian(directory, quint64(name.size()), 2);
    // Extra length 20, then comment length, disk number and internal attributes, all 0.
    for (const quint64 field : {20, 0, 0, 0})
        appendLittleEndian(directory, field, 2);
    appendLittleEndian(directory, 0, 4); // attributes
    // The local header lies at offset 0, the start of the archive.
    appendLittleEndian(directory, 0, 4); // where the entry's header lies
    directory += name;
    sizes(directory);
    zip += directory;

    // Offset of the ZIP64 end record, which the locator points to.
    const quint64 endAt = quint64(zip.size());
    appendLittleEndian(zip, 0x06064b50, 4);
    // Size of the rest of the ZIP64 end record (its 56 bytes minus the 12 of signature and this
    // field), then the versions, the disk numbers, one entry on this disk and one in total, and
    // the directory's size and offset.
    appendLittleEndian(zip, 44, 8);
    appendLittleEndian(zip, 45, 2);
    appendLittleEndian(zip, 45, 2);
    appendLittleEndian(zip, 0, 4);
    appendLittleEndian(zip, 0, 4);
    appendLittleEndian(zip, 1, 8);
    appendLittleEndian(zip, 1, 8);
    appendLittleEndian(zip, quint64(directory.size()), 8);
    appendLittleEndian(zip, directoryAt, 8);
    // The locator: disk 0, where the ZIP64 end record lies, and one disk in total.
    appendLittleEndian(zip, 0x07064b50, 4);
    appendLittleEndian(zip, 0, 4);
    appendLittleEndian(zip, endAt, 8);
    appendLittleEndian(zip, 1, 4);
    // The classic end record: disks 0, one entry on this disk and in total, and the directory's
    // size and offset. These fit in 32 bits because the archive is tiny.
    appendLittleEndian(zip, 0x06054b50, 4);
    for (const quint64 field : {0, 0, 1, 1})
        appendLittleEndian(zip, field, 2);
    appendLittleEndian(zip, quint64(directory.size()), 4);
    appendLittleEndian(zip, directoryAt, 4);
    appendLittleEndian(zip, 0, 2);
    return zip;
}

} // namespace

// Each test works in the tree that init builds under mRoot. mArchive lies inside the versions
// folder itself.
class UnpackerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mRoot;
    QString mVersions;
    QString mArchive;
    // The fixture bytes, built once in initTestCase and shared by all tests.
    QByteArray mOldRelease;
    QByteArray mNewRelease;
    QByteArray mOtherRelease;
    // A SQLite database without the table of a release.
    QByteArray mNotARelease;
    // Releases that open but that the loader could not read.
    QByteArray mNoContentColumn;
    QByteArray mDamagedRelease;

    QString versionsFile(const QString& name) const { return mVersions + QLatin1Char('/') + name; }
    // Where an entry with an absolute path would land (inside this test's own temporary folder).
    static QString absoluteTarget() {
        // Lies outside mRoot, so the snapshot does not cover it; the failure test checks it
        // separately.
        return QDir::tempPath() + QStringLiteral("/absolute/release.sqlite");
    }

private Q_SLOTS:
    void initTestCase() {
        // The scratch folder is deleted when this method ends; only the bytes read from it are
        // kept.
        QTemporaryDir scratch;
        mOldRelease = releaseBytes(scratch.path(), "Old");
        mNewRelease = releaseBytes(scratch.path(), "New");
        mOtherRelease = releaseBytes(scratch.path(), "Other");
        // The old and new releases must differ, or the good-archive test could not tell whether a
        // replacement happened.
        QVERIFY(mOldRelease != mNewRelease);
        const QString otherTable = scratch.filePath(QStringLiteral("other-table.sqlite"));
        // The temporary Database closes at the end of the statement, so the file is complete
        // before it is read.
        SQLite::Database(QFile::encodeName(otherTable).constData(),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
            .exec("CREATE TABLE pages (id INTEGER, name TEXT)");
        mNotARelease = ZipFixtures::readFile(otherTable);
        // The header string SQLite puts at the start of every database file.
        QVERIFY(mNotARelease.startsWith("SQLite format 3"));

        const QString noContent = scratch.filePath(QStringLiteral("no-content.sqlite"));
        SQLite::Database(QFile::encodeName(noContent).constData(),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
            .exec("CREATE TABLE objects (id INTEGER, name TEXT, parent INTEGER);"
                  "INSERT INTO objects VALUES (1, 'Page', NULL)");
        mNoContentColumn = ZipFixtures::readFile(noContent);
        mDamagedRelease = damagedRelease(scratch.filePath(QStringLiteral("damaged.sqlite")));
        // Empty means damagedRelease found fewer than 8 pages.
        QVERIFY(!mDamagedRelease.isEmpty());
    }

    // A versions folder holding the old release and another one, and a folder beside it that
    // an escaping entry would reach.
    void init() {
        // Replacing the pointer deletes the previous test's tree.
        mRoot = std::make_unique<QTemporaryDir>();
        QDir(mRoot->path()).mkpath(QStringLiteral("data/versions"));
        QDir(mRoot->path()).mkpath(QStringLiteral("data/outside"));
        mVersions = mRoot->path() + QStringLiteral("/data/versions");
        mArchive = versionsFile(QStringLiteral("release.zip"));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("release.sqlite")), mOldRelease);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("other.sqlite")), mOtherRelease);
    }

    void goodArchiveReplacesTheOldReleaseOnly() {
        // Journal files beside the old release must be gone afterwards, since SQLite would pair a
        // leftover -wal or -journal file with the new database.
        for (const char* stale : {"-wal", "-shm", "-journal"})
            ZipFixtures::writeFile(
                versionsFile(QStringLiteral("release.sqlite")) + QLatin1String(stale), "stale");
        // A folder entry named like the database comes first: it is passed over, not taken
        // for the database nor for the end of the search.
        ZipFixtures::writeZip(
            mArchive, {{"docs/", {}, Entry::Kind::Folder},
                       {"release.sqlite/", {}, Entry::Kind::Folder},
                       {"other.sqlite", "not the other release"},
                       {"../outside/escaped.sqlite", mNewRelease},
                       {"release.sqlite", mNewRelease},
                       {"release.sqlite", "a second entry of the same name is never read"}});
        // An entry exactly as large as the limit is still whole.
        ReleaseUnpacker::unpackRelease(mArchive, QStringLiteral("release.sqlite"), mVersions,
                                       mNewRelease.size());

        // Only the first regular entry named exactly release.sqlite was taken: the folder entry,
        // the escaping entry and the later duplicate were all skipped.
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("release.sqlite"))),
                 mNewRelease);
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("other.sqlite"))),
                 mOtherRelease);
        // The archive stays for its owner to delete; the stale journals are gone, and nothing
        // else was written anywhere.
        QCOMPARE(QDir(mVersions).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("other.sqlite"), QStringLiteral("release.sqlite"),
                              QStringLiteral("release.zip")}));
        // The ../outside entry was not written, even though its bytes are a valid release.
        QVERIFY(QDir(mRoot->path() + QStringLiteral("/data/outside")).isEmpty());
    }

    void archiveThatYieldsNoReleaseChangesNothing_data() {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QByteArray>("rawArchive");
        QTest::addColumn<qint64>("limit");
        // These rows use the unpacker's default limit.
        const qint64 noLimit = ReleaseUnpacker::defaultByteLimit;

        QTest::newRow("entries climbing out with ..")
            << QList<Entry>{{"../release.sqlite", mNewRelease},
                            {"../outside/release.sqlite", mNewRelease},
                            {"./../versions/release.sqlite", mNewRelease}}
            << QByteArray() << noLimit;
        QTest::newRow("absolute path")
            << QList<Entry>{{QFile::encodeName(absoluteTarget()), mNewRelease}} << QByteArray()
            << noLimit;
        QTest::newRow("link named as the database")
            << QList<Entry>{{"release.sqlite", {}, Entry::Kind::Symlink, "../outside/target"}}
            << QByteArray() << noLimit;
        QTest::newRow("folder named as the database")
            << QList<Entry>{{"release.sqlite/", {}, Entry::Kind::Folder},
                            {"release.sqlite/release.sqlite", mNewRelease}}
            << QByteArray() << noLimit;
        QTest::newRow("database under another name")
            << QList<Entry>{{"renamed.sqlite", mNewRelease}, {"other.sqlite", mNewRelease}}
            << QByteArray() << noLimit;
        QTest::newRow("database only in other letter case")
            << QList<Entry>{{"RELEASE.sqlite", mNewRelease}, {"Release.SQLite", mNewRelease}}
            << QByteArray() << noLimit;
        QTest::newRow("entry is not SQLite")
            << QList<Entry>{{"release.sqlite", "just some text, not a database"}} << QByteArray()
            << noLimit;
        QTest::newRow("SQLite without the objects table")
            << QList<Entry>{{"release.sqlite", mNotARelease}} << QByteArray() << noLimit;
        QTest::newRow("objects without the content column")
            << QList<Entry>{{"release.sqlite", mNoContentColumn}} << QByteArray() << noLimit;
        QTest::newRow("damaged database that still opens")
            << QList<Entry>{{"release.sqlite", mDamagedRelease}} << QByteArray() << noLimit;
        // 8 << 20 is 8 MiB of zeros against a 1 MiB limit, so the entry's unpacked size must trip
        // the limit, not the archive's size.
        QTest::newRow("small archive inflating past the limit")
            << QList<Entry>{{"release.sqlite", mNewRelease + QByteArray(8 << 20, '\0')}}
            << QByteArray() << qint64(1 << 20);
        // One byte under the size that the good-archive test passes as an exact limit.
        QTest::newRow("one byte over the limit") << QList<Entry>{{"release.sqlite", mNewRelease}}
                                                 << QByteArray() << qint64(mNewRelease.size() - 1);
        QTest::newRow("empty archive") << QList<Entry>{} << QByteArray() << noLimit;
        QTest::newRow("not a ZIP")
            << QList<Entry>{} << QByteArray("plain text, no archive") << noLimit;
        QTest::newRow("ZIP signature before nonsense")
            << QList<Entry>{} << QByteArray("PK\x03\x04 this is no archive at all") << noLimit;
        // QByteArray("") is empty but not null, so this row writes an empty file by the raw path,
        // unlike the rows built with QByteArray().
        QTest::newRow("empty file") << QList<Entry>{} << QByteArray("") << noLimit;

        QTemporaryDir scratch;
        const QString good = scratch.filePath(QStringLiteral("good.zip"));
        ZipFixtures::writeZip(good, {{"release.sqlite", mNewRelease}});
        const QByteArray whole = ZipFixtures::readFile(good);
        // The first half of a valid archive, which loses its central directory.
        QTest::newRow("truncated archive")
            << QList<Entry>{} << whole.left(whole.size() / 2) << noLimit;
    }
    void archiveThatYieldsNoReleaseChangesNothing() {
        QFETCH(QList<Entry>, entries);
        QFETCH(QByteArray, rawArchive);
        QFETCH(qint64, limit);
        // A null rawArchive selects building from `entries`; any other value is written byte for
        // byte.
        if (rawArchive.isNull())
            ZipFixtures::writeZip(mArchive, entries);
        else
            ZipFixtures::writeFile(mArchive, rawArchive);
        const auto before = snapshot(mRoot->path());

        // Every row must be refused with ArchiveContentError specifically; any other exception
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(ArchiveContentError,
                                 ReleaseUnpacker::unpackRelease(
                                     mArchive, QStringLiteral("release.sqlite"), mVersions, limit));
        QVERIFY(snapshot(mRoot->path()) == before);
        QVERIFY(!QFileInfo::exists(absoluteTarget()));
    }

    // Without a limit of its own, the unpacker takes a release of up to 4 GiB: an archive that
    // declares more is refused before a byte is written, and says why.
    void theDefaultLimitIsFourGibibytes_data() {
        QTest::addColumn<quint64>("declared");
        QTest::addColumn<QString>("said");
        const quint64 gibibytes4 = quint64(4) << 30;
        // 4 << 30 is 4294967296, so the first row declares 4294967297 bytes.
        QTest::newRow("one byte over 4 GiB") << gibibytes4 + 1 << "larger than 4294967296 bytes";
        QTest::newRow("exactly 4 GiB") << gibibytes4 << "";
    }
    void theDefaultLimitIsFourGibibytes() {
        QFETCH(quint64, declared);
        QFETCH(QString, said);
        // Only the five bytes of "short" follow the header, whatever size is declared.
        ZipFixtures::writeFile(mArchive, archiveDeclaring("release.sqlite", declared, "short"));
        const auto before = snapshot(mRoot->path());
        QString message;
        // Only ArchiveContentError is caught; any other exception fails the test.
        try {
            ReleaseUnpacker::unpackRelease(mArchive, QStringLiteral("release.sqlite"), mVersions);
        } catch (const ArchiveContentError& refused) {
            message = refused.message();
        }
        // Within the limit the entry is read, and found to end before its declared size.
        if (said.isEmpty())
            QVERIFY2(!message.isEmpty() && !message.contains(QStringLiteral("larger than")),
                     qPrintable(message));
        else
            QVERIFY2(message.contains(said), qPrintable(message));
        QVERIFY(snapshot(mRoot->path()) == before);
    }

    void diskFaultsLeaveTheOldReleaseAlone() {
        // 1 MiB of padding makes the entry far larger than the 64 KiB limit below, so the write
        // fails part-way through.
        ZipFixtures::writeZip(mArchive,
                              {{"release.sqlite", mNewRelease + QByteArray(1 << 20, 'x')}});
        const auto before = snapshot(mRoot->path());
        {
            // The disk fills up part-way through the entry.
            FileSizeLimit full(64 * 1024);
            QVERIFY_THROWS_EXCEPTION(
                IOError, ReleaseUnpacker::unpackRelease(mArchive, QStringLiteral("release.sqlite"),
                                                        mVersions));
        }
        // Checked after the limit is lifted: nothing partly written remains anywhere.
        QVERIFY(snapshot(mRoot->path()) == before);

        // A destination folder that does not exist must also raise IOError.
        QVERIFY_THROWS_EXCEPTION(
            IOError, ReleaseUnpacker::unpackRelease(mArchive, QStringLiteral("release.sqlite"),
                                                    mVersions + QStringLiteral("/missing")));
        QVERIFY(snapshot(mRoot->path()) == before);
    }

    void targetThatIsAFolderStaysAFolder() {
        // The file inside the folder must survive, so the folder cannot be replaced.
        QDir(mVersions).mkdir(QStringLiteral("folder.sqlite"));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("folder.sqlite/inside")), "kept");
        ZipFixtures::writeZip(mArchive, {{"folder.sqlite", mNewRelease}});
        const auto before = snapshot(mRoot->path());
        QVERIFY_THROWS_EXCEPTION(
            IOError,
            ReleaseUnpacker::unpackRelease(mArchive, QStringLiteral("folder.sqlite"), mVersions));
        QVERIFY(snapshot(mRoot->path()) == before);
    }

    void namesThatAreNotPlainAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("hidden") << QStringLiteral(".release.sqlite");
        QTest::newRow("separator") << QStringLiteral("sub/release.sqlite");
        QTest::newRow("backslash") << QStringLiteral("sub\\release.sqlite");
    }
    // The archive holds a valid entry, so only the name can cause the refusal.
    void namesThatAreNotPlainAreRefused() {
        QFETCH(QString, name);
        ZipFixtures::writeZip(mArchive, {{"release.sqlite", mNewRelease}});
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError,
                                 ReleaseUnpacker::unpackRelease(mArchive, name, mVersions));
    }
};

LOREBOOK_TEST_MAIN(UnpackerTest)
#include "tst_unpacker.moc"
