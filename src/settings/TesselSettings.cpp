/*
 * Implements the SQLite key/value store. The constructor settles the file path, opens or creates
 * the database and makes sure the keystore table exists. Each accessor then runs one statement on
 * that connection and turns SQLite exceptions into DatabaseError. The connection pointer serves as
 * the availability flag: once Delete() clears it, reads fall back to defaults or empty results,
 * while writes throw.
 */
#include "TesselSettings.h"

#include "DataPaths.h"
#include "Errors.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

const QString defaultFileName = QStringLiteral("settings.sqlite");
const QString notWritable = QStringLiteral("Database is not currently available for writing.");

KeyNotFoundError keyNotFound(const QString& key, const char* where) {
    return KeyNotFoundError(QStringLiteral("Key '") + key + QStringLiteral("' not found in ") +
                            QLatin1String(where));
}

// QString::toStdString yields UTF-8, so keys and values are bound as UTF-8 text.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// The byte length is passed, so the text is read to its stored end rather than to the first NUL.
QString text(const SQLite::Column& column) {
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// A JSON item is stored as its JSON text. QVariant's own text conversion knows none of Qt's
// JSON types nor maps and lists, and would store them as "".
QString encoded(const QVariant& value) {
    auto jsonText = [](const QJsonDocument& document) {
        return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    };
    switch (value.typeId()) {
    case QMetaType::QJsonObject:
        return jsonText(QJsonDocument(value.toJsonObject()));
    case QMetaType::QJsonArray:
        return jsonText(QJsonDocument(value.toJsonArray()));
    case QMetaType::QJsonDocument:
        return jsonText(value.toJsonDocument());
    case QMetaType::QVariantMap:
        return jsonText(QJsonDocument(QJsonObject::fromVariantMap(value.toMap())));
    case QMetaType::QVariantList:
        return jsonText(QJsonDocument(QJsonArray::fromVariantList(value.toList())));
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        if (json.isObject())
            return jsonText(QJsonDocument(json.toObject()));
        if (json.isArray())
            return jsonText(QJsonDocument(json.toArray()));
        // A scalar is stored as plain text: the JSON string "abc" becomes abc without quotes, and
        // true becomes "true".
        return json.toVariant().toString();
    }
    default:
        // For example, an int 42 is stored as "42"; a type QVariant cannot turn into text is
        // stored as "".
        return value.toString();
    }
}

} // namespace

TesselSettings::TesselSettings(const QString& applicationIdentifier, const QString& fileName,
                               const QString& encryptionKey, const QString& databaseFile) {
    // Trimmed before use, so an identifier of blanks alone is refused; it also names the folder
    // below.
    const QString identifier = applicationIdentifier.trimmed();
    if (identifier.isEmpty())
        throw InvalidArgumentError(
            QStringLiteral("No bundle identifier found in TesselSettings.Constructor"));
    // A stock SQLite cannot encrypt. Writing the settings in the clear while the caller
    // believes them protected would be worse than refusing.
    if (!encryptionKey.isEmpty())
        throw InvalidArgumentError(QStringLiteral(
            "An encryption key was given to TesselSettings.Constructor, but this build of "
            "SQLite cannot encrypt"));

    // An explicit database file bypasses the identifier folder and fileName, though the identifier
    // must still be non-blank.
    if (!databaseFile.isEmpty()) {
        mFilePath = databaseFile;
    } else {
        const QString folder = DataPaths::userDataFolder() + QLatin1Char('/') + identifier;
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
        // Checked again after mkpath, which can fail, and because the path may already exist as
        // something other than a folder.
        if (!QFileInfo(folder).isDir())
            throw IOError(QStringLiteral("Unable to create or locate application data folder."));
        mFilePath = folder + QLatin1Char('/') + (fileName.isEmpty() ? defaultFileName : fileName);
    }

    try {
        // Tested before opening, because OPEN_CREATE makes the file.
        const bool isNew = !QFileInfo::exists(mFilePath);
        db = std::make_unique<SQLite::Database>(QFile::encodeName(mFilePath).toStdString(),
                                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // A file left empty by an interrupted first start gets its table too, instead of
        // failing every read and write from then on.
        if (isNew || !db->tableExists("keystore"))
            db->exec(R"(CREATE TABLE "keystore" ("key" TEXT UNIQUE, "value" TEXT))");
        db->exec("PRAGMA journal_mode=WAL");
        db->exec("PRAGMA user_version = " + std::to_string(1) + ";");
    } catch (const SQLite::Exception& error) {
        db.reset();
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}

TesselSettings::~TesselSettings() = default;

bool TesselSettings::dbAvailable() const {
    return db != nullptr;
}

void TesselSettings::Delete() {
    if (!db)
        return;
    const QString file = QString::fromStdString(db->getFilename());
    db.reset();
    // Removed only after the connection is closed by the reset above.
    QFile::remove(file);
    // Write-ahead logging leaves two companions beside the file; they go with it.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
}

// An unavailable store throws KeyNotFoundError here rather than answering false.
bool TesselSettings::HasKey(const QString& key) {
    if (!dbAvailable())
        throw keyNotFound(key, "TesselSettings.HasKey");
    try {
        SQLite::Statement query(*db, "SELECT COUNT(*) FROM keystore WHERE key = ?;");
        query.bind(1, utf8(key));
        if (!query.executeStep())
            throw keyNotFound(key, "TesselSettings.HasKey");
        // The key column is UNIQUE, so the count is 0 or 1.
        return query.getColumn("COUNT(*)").getInt64() != 0;
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}

// Walks the rows in the order SQLite returns them, with no ORDER BY, counting up to `index`: with
// three keys, index 2 gives the third and index 3 throws OutOfBoundsError, as does a negative
// index. An unavailable store gives an empty string.
QString TesselSettings::KeyAt(qint64 index) {
    if (!dbAvailable())
        return {};
    try {
        SQLite::Statement query(*db, "SELECT (key) FROM keystore");
        for (qint64 row = 0; query.executeStep(); ++row)
            if (row == index)
                return text(query.getColumn("key"));
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
    throw OutOfBoundsError();
}

// The row count less one, so an empty table gives -1 and three rows give 2; callers can then visit
// keys 0..LastIndex() with KeyAt. An unavailable store also gives -1.
qint64 TesselSettings::LastIndex() {
    if (!dbAvailable())
        return -1;
    try {
        SQLite::Statement query(*db, "SELECT (key) FROM keystore");
        qint64 rows = 0;
        while (query.executeStep())
            ++rows;
        return rows - 1;
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}

QVariant TesselSettings::Lookup(const QString& key, const QVariant& defaultValue) {
    if (!dbAvailable())
        return defaultValue;
    try {
        SQLite::Statement query(*db, "SELECT * FROM keystore WHERE key = ?;");
        query.bind(1, utf8(key));
        if (!query.executeStep())
            return defaultValue;
        // Always a QString inside the QVariant: a value stored by setValue(key, 42) comes back as
        // "42".
        return text(query.getColumn("value"));
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}

QVariant TesselSettings::Value(const QString& key) {
    // Unlike a missing key, which throws, an unavailable store gives an invalid QVariant.
    if (!dbAvailable())
        return {};
    try {
        SQLite::Statement query(*db, "SELECT * FROM keystore WHERE key = ?;");
        query.bind(1, utf8(key));
        if (!query.executeStep())
            throw keyNotFound(key, "TesselSettings.Value");
        return text(query.getColumn("value"));
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}

void TesselSettings::setValue(const QString& key, const QVariant& value) {
    // Every QVariant passes through encoded(), so maps, lists and Qt's JSON types are written as
    // compact JSON.
    write(key, encoded(value));
}

void TesselSettings::write(const QString& key, const QString& encoded) {
    if (key.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Key cannot be empty in TesselSettings.Value"));
    if (!dbAvailable())
        throw DatabaseError(notWritable);
    try {
        SQLite::Statement statement(*db,
                                    "INSERT OR REPLACE INTO keystore (key, value) VALUES (?,?);");
        statement.bind(1, utf8(key));
        statement.bind(2, utf8(encoded));
        statement.exec();
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}

void TesselSettings::RemoveKey(const QString& key) {
    if (key.isEmpty())
        throw InvalidArgumentError(
            QStringLiteral("Key cannot be empty in TesselSettings.RemoveKey"));
    if (!dbAvailable())
        throw DatabaseError(notWritable);
    try {
        // Removing an absent key is not an error: the DELETE simply matches no row.
        SQLite::Statement statement(*db, "DELETE FROM keystore WHERE key = ?;");
        statement.bind(1, utf8(key));
        statement.exec();
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}

void TesselSettings::RemoveAll() {
    if (!dbAvailable())
        throw DatabaseError(notWritable);
    try {
        // Empties the table but keeps it, so later writes need no re-creation.
        db->exec("DELETE FROM keystore");
    } catch (const SQLite::Exception& error) {
        throw DatabaseError(QString::fromUtf8(error.what()));
    }
}
