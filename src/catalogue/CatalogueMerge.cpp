#include "CatalogueMerge.h"

#include "LocalReleases.h"
#include "UrlPolicy.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::json;

// A catalogue that is JSON but not shaped as a catalogue.
struct MalformedCatalogue {
    QString reason;
};

// A catalogue is four levels deep (products, their versions, a version's members) and holds a
// few hundred values. The parsed tree costs some hundred bytes a value, up to thirty times the
// text for a text of tiny values, so text nested far deeper or holding far more values than a
// catalogue is refused while it is read: the tree then stays within a few times the size of
// the largest answer the program takes in.
constexpr int deepestNesting = 16;
constexpr int mostValues = 48 * 1024;

struct NoCatalogue {};

// The text as JSON, or a discarded value when it is not JSON or is out of a catalogue's bounds.
Json parseCatalogue(const QByteArray& body) {
    int values = 0;
    const Json::parser_callback_t withinBounds = [&values](int depth, Json::parse_event_t event,
                                                           Json&) {
        using Event = Json::parse_event_t;
        const bool opens = event == Event::object_start || event == Event::array_start;
        if ((opens || event == Event::value) && ++values > mostValues)
            throw NoCatalogue{};
        if (opens && depth >= deepestNesting)
            throw NoCatalogue{};
        return true;
    };
    try {
        return Json::parse(body.begin(), body.end(), withinBounds, false);
    } catch (const NoCatalogue&) {
        return Json(Json::value_t::discarded);
    }
}

QString scalarText(const Json& value, const char* key) {
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
    case Json::value_t::boolean:
        return QString::fromStdString(value.dump());
    case Json::value_t::null:
        return {};
    default:
        throw MalformedCatalogue{
            QStringLiteral("\"%1\" is not a single value").arg(QLatin1String(key))};
    }
}

const Json& member(const Json& object, const char* key) {
    if (!object.is_object())
        throw MalformedCatalogue{
            QStringLiteral("an entry holding \"%1\" is not an object").arg(QLatin1String(key))};
    const auto found = object.find(key);
    if (found == object.end())
        throw MalformedCatalogue{QStringLiteral("\"%1\" is missing").arg(QLatin1String(key))};
    return *found;
}

// The releases listed in insertion order, one per file name.
class ReleaseMap {
public:
    void put(ReleaseRecord record) {
        const auto found = mIndex.constFind(record.filename);
        if (found != mIndex.constEnd()) {
            mRecords[*found] = std::move(record);
            return;
        }
        mIndex.insert(record.filename, mRecords.size());
        mRecords.push_back(std::move(record));
    }
    bool contains(const QString& filename) const { return mIndex.contains(filename); }
    std::vector<ReleaseRecord> take() { return std::move(mRecords); }

private:
    std::vector<ReleaseRecord> mRecords;
    QHash<QString, size_t> mIndex;
};

// Why a catalogue release cannot be stored safely, or an empty text.
QString refusal(const ReleaseRecord& record) {
    if (!isAcceptableFileName(record.filename))
        return QStringLiteral("its file name \"%1\" is not a plain file name").arg(record.filename);
    const QString archive = UrlPolicy::lastPathSegment(record.url);
    // The archive arrives in a folder of its own, so its name may be anything plain, a
    // release's name included.
    if (!isAcceptableFileName(archive))
        return QStringLiteral("its archive name \"%1\" is not a plain file name").arg(archive);
    return {};
}

void readCatalogue(const Json& root, const std::vector<LocalEntry>& folder, ReleaseMap& releases,
                   QStringList& problems) {
    const auto isLocalFile = [&folder](const QString& name) {
        return std::any_of(folder.begin(), folder.end(), [&name](const LocalEntry& entry) {
            return entry.isFile && entry.name == name;
        });
    };
    for (const Json& product : root) {
        const QString name = scalarText(member(product, "name"), "name");
        const Json& versions = member(product, "versions");
        if (!versions.is_array())
            throw MalformedCatalogue{QStringLiteral("\"versions\" is not an array")};
        for (const Json& version : versions) {
            ReleaseRecord record;
            record.name = name;
            record.number = scalarText(member(version, "number"), "number");
            record.date = scalarText(member(version, "date"), "date");
            record.filename = scalarText(member(version, "filename"), "filename");
            record.url = scalarText(member(version, "url"), "url");
            if (const QString why = refusal(record); !why.isEmpty()) {
                problems.append(QStringLiteral("Release \"%1\" %2 is not listed: %3.")
                                    .arg(record.name, record.number, why));
                continue;
            }
            record.location = ReleaseRecord::locationText(isLocalFile(record.filename));
            releases.put(std::move(record));
        }
    }
}

} // namespace

bool isAcceptableFileName(const QString& name) {
    return UrlPolicy::isPlainFileName(name) && !name.startsWith(QLatin1Char('.'));
}

CatalogueListing mergeCatalogue(int status, const QByteArray& body,
                                const std::vector<LocalEntry>& versionsFolder) {
    CatalogueListing listing;
    ReleaseMap releases;

    if (status == 200 && !body.isEmpty()) {
        const Json root = parseCatalogue(body);
        if (root.is_discarded()) {
            listing.problems.append(
                QStringLiteral("The catalogue is not valid JSON, or far larger than a catalogue."));
        } else if (!root.is_array()) {
            // Only local releases then, as for any other unusable answer: a damaged catalogue
            // must not hide what is already on disk.
            listing.problems.append(QStringLiteral("The catalogue is not a JSON array."));
        } else {
            try {
                ReleaseMap fromCatalogue;
                readCatalogue(root, versionsFolder, fromCatalogue, listing.problems);
                releases = std::move(fromCatalogue);
            } catch (const MalformedCatalogue& malformed) {
                listing.problems.append(
                    QStringLiteral("The catalogue is malformed: %1.").arg(malformed.reason));
            }
        }
    }

    std::vector<LocalEntry> localOnly;
    for (const LocalEntry& entry : versionsFolder) {
        if (!entry.isFile || !LocalReleases::isReleaseName(entry.name) ||
            releases.contains(entry.name))
            continue;
        localOnly.push_back(entry);
    }
    std::sort(localOnly.begin(), localOnly.end(), [](const LocalEntry& a, const LocalEntry& b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    for (const LocalEntry& entry : localOnly) {
        ReleaseRecord record;
        record.name = entry.name;
        record.filename = entry.name;
        record.date = entry.created.toString(Qt::ISODate);
        record.location = ReleaseRecord::locationText(true);
        releases.put(std::move(record));
    }

    listing.records = releases.take();
    return listing;
}
