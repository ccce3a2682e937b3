/*
 * Answers lookups into one icon document through up to three caches. mTexts holds the cut-out
 * member text, mMembers holds members parsed whole, and mEntries holds single entries parsed from
 * that text, including ones found missing. When a whole document is present, either given at
 * construction or loaded by whole(), entry and member read from it and the caches are bypassed.
 * All methods are const and fill mutable state. Returned references and pointers point into
 * std::map nodes and the optional, and these do not move when later entries are added.
 */
#include "LazyIconDocument.h"

#include "Errors.h"
#include "IconDocument.h"

LazyIconDocument::LazyIconDocument(QString resourcePath) : mResourcePath(std::move(resourcePath)) {}

LazyIconDocument::LazyIconDocument(nlohmann::ordered_json document) : mWhole(std::move(document)) {}

const nlohmann::ordered_json* LazyIconDocument::entry(const QString& key,
                                                      const QString& name) const {
    const auto entryIn = [&name](const nlohmann::ordered_json& member) {
        const auto found = member.is_object() ? member.find(name.toStdString()) : member.end();
        return found != member.end() ? &*found : nullptr;
    };
    // Once mWhole is set, all later lookups go through it.
    if (mWhole)
        return entryIn(IconDocument::member(*mWhole, key));
    // A member already parsed whole is searched directly, so its text is not scanned again.
    if (const auto parsed = mMembers.find(key); parsed != mMembers.end())
        return entryIn(parsed->second);
    auto known = mEntries.find({key, name});
    if (known == mEntries.end()) {
        // memberText throws for a missing member before anything is cached. Only a missing entry
        // within an existing member is remembered, as nullopt.
        const std::optional<QByteArrayView> text =
            IconDocument::topLevelValue(memberText(key), name.toStdString());
        known =
            mEntries
                .emplace(std::pair{key, name}, text ? std::optional(parse(*text)) : std::nullopt)
                .first;
    }
    return known->second ? &*known->second : nullptr;
}

const nlohmann::ordered_json& LazyIconDocument::member(const QString& key) const {
    if (mWhole)
        return IconDocument::member(*mWhole, key);
    auto parsed = mMembers.find(key);
    if (parsed == mMembers.end())
        parsed = mMembers.emplace(key, parse(memberText(key))).first;
    return parsed->second;
}

const nlohmann::ordered_json& LazyIconDocument::whole() const {
    if (!mWhole)
        mWhole = IconDocument::load(mResourcePath);
    return *mWhole;
}

const QByteArray& LazyIconDocument::memberText(const QString& key) const {
    auto known = mTexts.find(key);
    if (known == mTexts.end())
        known = mTexts.emplace(key, IconDocument::memberText(mResourcePath, key)).first;
    return known->second;
}

nlohmann::ordered_json LazyIconDocument::parse(QByteArrayView text) const {
    try {
        return nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        throw RuntimeError(QStringLiteral("The icon document %1 is not valid JSON: %2")
                               .arg(mResourcePath, QString::fromUtf8(error.what())));
    }
}
