#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

// An icon document read one top-level member (a category, a family) at a time: each member is
// parsed when it is first asked for, then kept. The documents are megabytes of JSON, of which
// a program draws a few icons of a few members; reading only those keeps the parse of the rest
// out of the program's start and its memory. Made on a document given whole, it answers from
// that document.
class LazyIconDocument {
public:
    // The document compiled in at `resourcePath` (":/kit/icons/...").
    explicit LazyIconDocument(QString resourcePath);
    explicit LazyIconDocument(nlohmann::ordered_json document);

    // The member `key`. Raises KeyNotFoundError when the document has none, IOError when the
    // resource is missing and RuntimeError when the member is not JSON.
    const nlohmann::ordered_json& member(const QString& key) const;
    // The whole document, parsed at the first call.
    const nlohmann::ordered_json& whole() const;

private:
    QString mResourcePath;
    mutable std::optional<nlohmann::ordered_json> mWhole;
    mutable std::map<QString, nlohmann::ordered_json> mMembers;
};
