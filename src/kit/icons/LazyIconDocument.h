#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <utility>

// An icon document read a piece at a time. The documents are megabytes of JSON of which a
// program draws a few icons; parsing them whole held up its first window and its memory. A
// top-level member (a category, a family) is cut from the compiled-in text when it is first
// asked for and kept as text; each entry of it (an icon) is parsed alone when it is first
// drawn. Made on a document given whole, it answers from that document.
class LazyIconDocument {
public:
    // The document compiled in at `resourcePath` (":/kit/icons/...").
    explicit LazyIconDocument(QString resourcePath);
    explicit LazyIconDocument(nlohmann::ordered_json document);

    // The entry `name` of the member `key`; nullptr when the member has no such entry.
    const nlohmann::ordered_json* entry(const QString& key, const QString& name) const;
    // The member `key`, parsed whole.
    const nlohmann::ordered_json& member(const QString& key) const;
    // The whole document, parsed at the first call.
    const nlohmann::ordered_json& whole() const;
    // Each of them raises KeyNotFoundError when the document has no member `key`, IOError when
    // the resource is missing and RuntimeError for text that is not JSON.

private:
    const QByteArray& memberText(const QString& key) const;
    nlohmann::ordered_json parse(QByteArrayView text) const;

    QString mResourcePath;
    mutable std::optional<nlohmann::ordered_json> mWhole;
    mutable std::map<QString, QByteArray> mTexts;
    mutable std::map<QString, nlohmann::ordered_json> mMembers;
    // An entry found missing is remembered as missing.
    mutable std::map<std::pair<QString, QString>, std::optional<nlohmann::ordered_json>> mEntries;
};
