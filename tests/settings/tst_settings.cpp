#include "DataPaths.h"
#include "Errors.h"
#include "TesselSettings.h"
#include "TestMain.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// The store folder is named by this identifier, and storeFolder builds that path.
const QString identifier = QStringLiteral("com.tesselwaresolutions.lorebook");

// This is the folder every test expects the store in, and the folder cleanup deletes after each
// test.
QString storeFolder() {
    return DataPaths::userDataFolder() + QLatin1Char('/') + identifier;
}

// Runs `action` and returns the message of the error it raised, checking the error's kind.
template <typename Kind> QString messageOf(const std::function<void()>& action) {
    // The result is "no error" when nothing is thrown. An error of another kind comes back as text
    // starting with "unexpected error: ", so comparing the exact message also checks the kind, and
    // the exception never escapes the test.
    try {
        action();
    } catch (const Kind& error) {
        return error.message();
    } catch (const std::exception& other) {
        return QStringLiteral("unexpected error: ") + QString::fromUtf8(other.what());
    }
    return QStringLiteral("no error");
}

// Opens its own read-only connection, so the value read is the one in the file on disk.
qint64 pragma(const QString& file, const char* name) {
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet(std::string("PRAGMA ") + name).getInt64();
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Removing the folder after each test is what lets the first check of the next test expect no
    // store folder.
    void cleanup() { QDir(storeFolder()).removeRecursively(); }

    // The first store lives in an inner scope, so it is closed before the file is opened directly
    // and before a second store opens the same file.
    void firstStartCreatesTheStoreAndLaterStartsReuseIt() {
        QVERIFY(!QFileInfo::exists(storeFolder()));
        QString file;
        {
            TesselSettings settings(identifier);
            file = settings.filePath();
            QCOMPARE(file, storeFolder() + QStringLiteral("/settings.sqlite"));
            settings.setValue(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        }
        QVERIFY(QFileInfo(file).isFile());
        {
            // Someone else lowered the version: the next start sets it again.
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            // Setting user_version to 0 lets the later check of 1 show that the second start wrote
            // the version again.
            db.exec("PRAGMA user_version = 0");
        }
        TesselSettings again(identifier);
        QCOMPARE(again.Lookup(QStringLiteral("colorMode"), QStringLiteral("Auto")).toString(),
                 QStringLiteral("Dark"));
        // The reopened store must put the version back to 1, keep the file in WAL journal mode and
        // hold exactly one table.
        QCOMPARE(pragma(file, "user_version"), 1);
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("PRAGMA journal_mode").getString(), std::string("wal"));
        QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").getInt(),
                 1);
    }

    void identifierIsTrimmedAndMustNotBeBlank() {
        // Spaces before the identifier and a tab after it are stripped, so the folder name equals
        // the bare identifier.
        TesselSettings settings(QStringLiteral("  ") + identifier + QStringLiteral("\t"));
        QCOMPARE(QFileInfo(settings.filePath()).dir().dirName(), identifier);
        QCOMPARE(
            messageOf<InvalidArgumentError>([] { TesselSettings blank(QStringLiteral("   ")); }),
            QStringLiteral("No bundle identifier found in TesselSettings.Constructor"));
    }

    void fileNameAndExplicitFileAreHonoured() {
        TesselSettings named(identifier, QStringLiteral("other.sqlite"));
        QCOMPARE(QFileInfo(named.filePath()).fileName(), QStringLiteral("other.sqlite"));
        const QString explicitFile = QDir::tempPath() + QStringLiteral("/explicit.sqlite");
        // The two empty arguments select the default file name and no key. The fourth argument
        // replaces the whole folder-based path, and a value is written before the file is checked
        // for.
        TesselSettings given(identifier, {}, {}, explicitFile);
        given.setValue(QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(given.filePath(), explicitFile);
        QVERIFY(QFileInfo::exists(explicitFile));
    }

    void unusableFolderOrKeyIsRefused() {
        // A plain file where the folder should be: the folder cannot be made.
        QDir().mkpath(DataPaths::userDataFolder());
        // A plain file at the store folder's path stops the folder from being created.
        QFile blocker(storeFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(messageOf<IOError>([] { TesselSettings settings(identifier); }),
                 QStringLiteral("Unable to create or locate application data folder."));
        // The blocker is removed first, so the next failure comes from the key alone; the last
        // check shows that the refused key left no database file behind.
        QFile::remove(storeFolder());
        // Without encryption in SQLite, a key must not silently leave the data in the clear.
        QVERIFY(messageOf<InvalidArgumentError>([] {
                    TesselSettings settings(identifier, {}, QStringLiteral("secret"));
                }).contains(QStringLiteral("encryption")));
        QVERIFY(!QFileInfo::exists(storeFolder() + QStringLiteral("/settings.sqlite")));
    }

    void notADatabaseIsReportedAndLeftAlone() {
        QDir().mkpath(storeFolder());
        const QString file = storeFolder() + QStringLiteral("/settings.sqlite");
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // The file gets 4096 bytes of 'x', which is not a database, and the final size check shows
        // the store did not overwrite or truncate it.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        QVERIFY(!messageOf<DatabaseError>([] {
                     TesselSettings settings(identifier);
                 }).startsWith(QStringLiteral("no error")));
        QCOMPARE(QFileInfo(file).size(), 4096);
    }

    void valuesAreStoredAsText() {
        TesselSettings settings(identifier);
        settings.setValue(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        // Writing the same pair twice still leaves one row, because keys are unique, so LastIndex
        // is 0.
        settings.setValue(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        QCOMPARE(settings.LastIndex(), 0);
        QCOMPARE(settings.Lookup(QStringLiteral("colorMode"), QStringLiteral("Auto")).toString(),
                 QStringLiteral("Dark"));
        settings.RemoveKey(QStringLiteral("colorMode"));
        QCOMPARE(settings.Lookup(QStringLiteral("colorMode"), QStringLiteral("Auto")).toString(),
                 QStringLiteral("Auto"));
        // Removing a key that was never stored throws nothing.
        settings.RemoveKey(QStringLiteral("never there"));

        // ordered_json keeps insertion order, which is why the expected text lists left, top and
        // maximized in that order, written as compact JSON.
        nlohmann::ordered_json bounds;
        bounds["left"] = 10;
        bounds["top"] = 20;
        bounds["maximized"] = false;
        settings.setValue(QStringLiteral("windowMain.bounds"), bounds);
        const QVariant stored = settings.Value(QStringLiteral("windowMain.bounds"));
        // The value comes back as a QString, not as a number or an object.
        QCOMPARE(stored.typeId(), QMetaType::QString);
        QCOMPARE(stored.toString(), QStringLiteral(R"({"left":10,"top":20,"maximized":false})"));

        settings.setValue(QStringLiteral("count"), 42);
        // The integer 42 reads back as the text "42".
        QCOMPARE(settings.Value(QStringLiteral("count")).toString(), QStringLiteral("42"));
        // Keys and values are bound, never spliced into the statement.
        const QString hostile = QStringLiteral("x'); DROP TABLE keystore; --");
        // The same string serves as both key and value, and reading it back unchanged shows it was
        // stored as data.
        settings.setValue(hostile, hostile);
        QCOMPARE(settings.Value(hostile).toString(), hostile);
        QVERIFY(settings.HasKey(QStringLiteral("count")));
    }

    // Each row gives an optional earlier value (invalid means none), the value to write and the
    // text expected back.
    void eachValueIsStoredAsItsText_data() {
        QTest::addColumn<QVariant>("earlier");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        const QJsonObject bounds{{QStringLiteral("left"), 10},
                                 {QStringLiteral("maximized"), false}};
        const QJsonArray pair{1, QStringLiteral("two")};
        const QString boundsText = QStringLiteral(R"({"left":10,"maximized":false})");
        const QString pairText = QStringLiteral(R"([1,"two"])");
        QTest::newRow("text") << QVariant() << QVariant(QStringLiteral("Dark"))
                              << QStringLiteral("Dark");
        QTest::newRow("number") << QVariant() << QVariant(42) << QStringLiteral("42");
        // The earlier value is valid in this row, so the key is written twice and the second write
        // must replace the first.
        QTest::newRow("replacing the value under an existing key")
            << QVariant(QStringLiteral("Light")) << QVariant(QStringLiteral("Dark"))
            << QStringLiteral("Dark");
        QTest::newRow("QJsonObject") << QVariant() << QVariant(bounds) << boundsText;
        QTest::newRow("QJsonArray") << QVariant() << QVariant(pair) << pairText;
        QTest::newRow("QJsonDocument")
            << QVariant() << QVariant(QJsonDocument(bounds)) << boundsText;
        // The map built from bounds gives the same text as the object, because "left" sorts before
        // "maximized" in both.
        QTest::newRow("QVariantMap") << QVariant() << QVariant(bounds.toVariantMap()) << boundsText;
        QTest::newRow("QVariantList") << QVariant() << QVariant(pair.toVariantList()) << pairText;
    }
    void eachValueIsStoredAsItsText() {
        QFETCH(QVariant, earlier);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        TesselSettings settings(identifier);
        const QString key = QStringLiteral("key");
        // An invalid QVariant means the row writes the key only once.
        if (earlier.isValid())
            settings.setValue(key, earlier);
        settings.setValue(key, value);
        // Even after a replacement the store holds a single row.
        QCOMPARE(settings.LastIndex(), 0);
        const QVariant read = settings.Value(key);
        QCOMPARE(read.typeId(), QMetaType::QString);
        QCOMPARE(read.toString(), stored);
    }

    void theTableIsCreatedByItsOwnStatement() {
        QString file;
        {
            // The scope closes the store before sqlite_master is read from the file directly.
            TesselSettings settings(identifier);
            file = settings.filePath();
        }
        const std::string statement =
            R"(CREATE TABLE "keystore" ("key" TEXT UNIQUE, "value" TEXT))";
        auto storedSchema = [&file] {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            return db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'keystore'")
                .getString();
        };
        QCOMPARE(storedSchema(), statement);
        // A file that lost its table gets it back by the same statement.
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DROP TABLE keystore");
        }
        // Opening the store on a file without the table runs the same statement again.
        TesselSettings repaired(identifier);
        QCOMPARE(storedSchema(), statement);
    }

    void absentKeysAndIndexes() {
        TesselSettings settings(identifier);
        QVERIFY(!settings.HasKey(QStringLiteral("missing")));
        // The message names Value as the method that found no key.
        QCOMPARE(messageOf<KeyNotFoundError>([&] { settings.Value(QStringLiteral("missing")); }),
                 QStringLiteral("Key 'missing' not found in TesselSettings.Value"));
        QCOMPARE(settings.LastIndex(), -1);
        // KeyAt on an empty store throws OutOfBoundsError with an empty message.
        QCOMPARE(messageOf<OutOfBoundsError>([&] { settings.KeyAt(0); }), QString());

        for (const char* key : {"a", "b", "c"})
            settings.setValue(QString::fromLatin1(key), QStringLiteral("1"));
        QCOMPARE(settings.LastIndex(), 2);
        QStringList keys;
        // LastIndex is the row count minus one, so 0 through 2 reach all three keys. The list is
        // sorted because the order KeyAt returns is not checked.
        for (qint64 index = 0; index <= settings.LastIndex(); ++index)
            keys << settings.KeyAt(index);
        keys.sort();
        QCOMPARE(keys,
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        // Both 3 (one past the last index) and -1 (below the first) are refused.
        for (qint64 outside : {qint64(3), qint64(-1)})
            QCOMPARE(messageOf<OutOfBoundsError>([&] { settings.KeyAt(outside); }), QString());

        settings.RemoveAll();
        // After RemoveAll the store has no rows, so LastIndex is -1 again.
        QCOMPARE(settings.LastIndex(), -1);
    }

    void emptyKeysAreRefusedBeforeAvailability() {
        TesselSettings settings(identifier);
        // Delete leaves the store unavailable, yet empty keys still raise InvalidArgumentError, so
        // the key is checked before availability.
        settings.Delete();
        QCOMPARE(messageOf<InvalidArgumentError>([&] { settings.setValue(QString(), 1); }),
                 QStringLiteral("Key cannot be empty in TesselSettings.Value"));
        QCOMPARE(messageOf<InvalidArgumentError>([&] { settings.RemoveKey(QString()); }),
                 QStringLiteral("Key cannot be empty in TesselSettings.RemoveKey"));
    }

    void deleteLeavesAnUnavailableStore() {
        TesselSettings settings(identifier);
        settings.setValue(QStringLiteral("colorMode"), QStringLiteral("Light"));
        const QString file = settings.filePath();
        settings.Delete();
        // Delete removes both the database file and its WAL companion.
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        // After Delete, reads do not throw: Lookup gives the fallback, Value an invalid QVariant,
        // KeyAt an empty string and LastIndex -1. HasKey is the exception and throws
        // KeyNotFoundError.
        QCOMPARE(settings.Lookup(QStringLiteral("colorMode"), QStringLiteral("Auto")).toString(),
                 QStringLiteral("Auto"));
        QVERIFY(!settings.Value(QStringLiteral("colorMode")).isValid());
        QCOMPARE(settings.KeyAt(0), QString());
        QCOMPARE(settings.LastIndex(), -1);
        QCOMPARE(messageOf<KeyNotFoundError>([&] { settings.HasKey(QStringLiteral("colorMode")); }),
                 QStringLiteral("Key 'colorMode' not found in TesselSettings.HasKey"));
        const QString unavailable =
            QStringLiteral("Database is not currently available for writing.");
        // Every write after Delete raises DatabaseError with the same message.
        QCOMPARE(messageOf<DatabaseError>([&] { settings.setValue(QStringLiteral("k"), 1); }),
                 unavailable);
        QCOMPARE(messageOf<DatabaseError>([&] { settings.RemoveKey(QStringLiteral("k")); }),
                 unavailable);
        QCOMPARE(messageOf<DatabaseError>([&] { settings.RemoveAll(); }), unavailable);
        // Calling Delete again on a store that is already deleted throws nothing.
        settings.Delete();
    }

    void anEmptyFileLeftByAnInterruptedStartIsRepaired() {
        QDir().mkpath(storeFolder());
        // A zero-length file at the store's path must not stop the store from opening or writing.
        QFile empty(storeFolder() + QStringLiteral("/settings.sqlite"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        TesselSettings settings(identifier);
        settings.setValue(QStringLiteral("colorMode"), QStringLiteral("Dark"));
        QCOMPARE(settings.Value(QStringLiteral("colorMode")).toString(), QStringLiteral("Dark"));
    }
};

LOREBOOK_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
