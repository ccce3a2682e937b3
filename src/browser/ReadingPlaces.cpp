/*
 * Keeps a release's tabs as one JSON object in the settings. The front tab's node and section sit
 * at the top level, and a tabs array with the current index is added only when there is more than
 * one tab. Reading parses the text without exceptions and rebuilds the tabs, and the top-level
 * place overrides the front entry of the list. save() reads the stored tabs first, so changing the
 * front place keeps the other tabs.
 */
#include "ReadingPlaces.h"

#include "TesselSettings.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ReadingPlaces {

namespace {

using Json = nlohmann::ordered_json;

// A place needs an integer node; a section that is not a string is ignored and stays empty.
std::optional<Place> placeOf(const Json& json) {
    if (!json.is_object() || !json.contains("node") || !json["node"].is_number_integer())
        return std::nullopt;
    Place place;
    place.node = json["node"].get<qint64>();
    if (json.contains("section") && json["section"].is_string())
        place.section = QString::fromStdString(json["section"].get<std::string>());
    return place;
}

Json jsonOf(const Place& place) {
    Json json;
    json["node"] = place.node;
    json["section"] = place.section.toStdString();
    return json;
}

Json stored(TesselSettings& settings, const QString& releaseFile) {
    const QString text = settings.Lookup(settingKey(releaseFile), QString()).toString();
    if (text.isEmpty())
        return nullptr;
    // With exceptions off, broken text parses to a discarded value, which is not an object, so
    // placeOf rejects it.
    return Json::parse(text.toStdString(), nullptr, false);
}

} // namespace

QString settingKey(const QString& releaseFile) {
    return QStringLiteral("viewer.lastPlace.") + QFileInfo(releaseFile).fileName();
}

std::optional<Place> load(TesselSettings& settings, const QString& releaseFile) {
    return placeOf(stored(settings, releaseFile));
}

std::optional<Tabs> loadTabs(TesselSettings& settings, const QString& releaseFile) {
    const Json json = stored(settings, releaseFile);
    const std::optional<Place> front = placeOf(json);
    if (!front)
        return std::nullopt;
    Tabs tabs;
    int current = -1;
    if (json.contains("tabs") && json["tabs"].is_array()) {
        // The stored current counts every entry, broken ones included, and is mapped to a position
        // among the kept places. With current 2 and entry 1 broken, the front tab is places[1].
        const int storedFront = json.contains("current") && json["current"].is_number_integer()
                                    ? json["current"].get<int>()
                                    : -1;
        int index = 0;
        for (const Json& tab : json["tabs"]) {
            if (const std::optional<Place> place = placeOf(tab)) {
                if (index == storedFront)
                    current = int(tabs.places.size());
                tabs.places.push_back(*place);
            }
            ++index;
        }
    }
    if (current < 0) {
        // No list, or one whose front tab is broken or missing: the one place is in front,
        // before the others.
        tabs.places.insert(tabs.places.begin(), *front);
        current = 0;
    } else {
        // The one place is the front tab's, written later when the two disagree.
        tabs.places[size_t(current)] = *front;
    }
    tabs.current = current;
    return tabs;
}

void save(TesselSettings& settings, const QString& releaseFile, const Place& place) {
    // With nothing stored, the new place becomes the only tab.
    Tabs tabs = loadTabs(settings, releaseFile).value_or(Tabs{{place}, 0});
    tabs.places[size_t(tabs.current)] = place;
    saveTabs(settings, releaseFile, tabs);
}

void saveTabs(TesselSettings& settings, const QString& releaseFile, const Tabs& tabs) {
    if (tabs.places.empty()) {
        // An empty list is stored as a single default tab: node -1 at the top of the page.
        saveTabs(settings, releaseFile, Tabs{{Place{}}, 0});
        return;
    }
    // An out-of-range current is clamped: 5 with three tabs stores tab 2 as the front one.
    const size_t current = size_t(std::clamp(tabs.current, 0, int(tabs.places.size()) - 1));
    Json json = jsonOf(tabs.places[current]);
    // One tab is stored as the one place, as it always was.
    if (tabs.places.size() > 1) {
        Json list = Json::array();
        for (const Place& place : tabs.places)
            list.push_back(jsonOf(place));
        json["tabs"] = std::move(list);
        json["current"] = current;
    }
    settings.setValue(settingKey(releaseFile), json);
}

} // namespace ReadingPlaces
