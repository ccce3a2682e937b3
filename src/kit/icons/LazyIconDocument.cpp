#include "LazyIconDocument.h"

#include "IconDocument.h"

LazyIconDocument::LazyIconDocument(QString resourcePath) : mResourcePath(std::move(resourcePath)) {}

LazyIconDocument::LazyIconDocument(nlohmann::ordered_json document) : mWhole(std::move(document)) {}

const nlohmann::ordered_json& LazyIconDocument::member(const QString& key) const {
    if (mWhole)
        return IconDocument::member(*mWhole, key);
    const auto known = mMembers.find(key);
    if (known != mMembers.end())
        return known->second;
    return mMembers.emplace(key, IconDocument::loadMember(mResourcePath, key)).first->second;
}

const nlohmann::ordered_json& LazyIconDocument::whole() const {
    if (!mWhole)
        mWhole = IconDocument::load(mResourcePath);
    return *mWhole;
}
