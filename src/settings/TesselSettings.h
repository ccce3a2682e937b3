#pragma once

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <concepts>
#include <memory>

namespace SQLite {
class Database;
}

// The kit's persistent key/value store: one row per setting in a small SQLite file of its
// own, in a folder named after the application inside the per-user data folder. Nothing is
// cached: every read is a query and every write a statement, run at once.
class TesselSettings {
public:
    // applicationIdentifier names the folder and must not be blank; fileName replaces
    // "settings.sqlite" when not empty; databaseFile, when given, is used as it is.
    explicit TesselSettings(const QString& applicationIdentifier, const QString& fileName = {},
                            const QString& encryptionKey = {}, const QString& databaseFile = {});
    ~TesselSettings();
    TesselSettings(const TesselSettings&) = delete;
    TesselSettings& operator=(const TesselSettings&) = delete;

    // Closes the connection and deletes the file; the store is unavailable afterwards.
    void Delete();
    bool HasKey(const QString& key);
    QString KeyAt(qint64 index);
    qint64 LastIndex();
    // The stored text, or defaultValue when the key is absent or the store unavailable.
    QVariant Lookup(const QString& key, const QVariant& defaultValue);
    void RemoveAll();
    void RemoveKey(const QString& key);
    // The stored text of a key that must exist.
    QVariant Value(const QString& key);
    // Stores the value under the key, replacing an existing row: a JSON item (Qt's JSON types,
    // a QVariantMap or a QVariantList) as its JSON text, anything else as its text form.
    void setValue(const QString& key, const QVariant& value);
    // Stores a JSON object or array as its JSON text, members in their order. (A template so
    // that plain numbers and texts never convert to JSON by accident.)
    template <typename Json>
    requires std::same_as<Json, nlohmann::ordered_json>
    void setValue(const QString& key, const Json& value) {
        write(key, value.is_string() ? QString::fromStdString(value.template get<std::string>())
                                     : QString::fromStdString(value.dump()));
    }

    // The database file in use.
    QString filePath() const { return mFilePath; }

private:
    bool dbAvailable() const;
    void write(const QString& key, const QString& text);

    std::unique_ptr<SQLite::Database> db;
    QString mFilePath;
};
