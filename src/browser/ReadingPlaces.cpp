#include "ReadingPlaces.h"

#include "TesselSettings.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace ReadingPlaces {

QString settingKey(const QString& releaseFile) {
    return QStringLiteral("viewer.lastPlace.") + QFileInfo(releaseFile).fileName();
}

std::optional<Place> load(TesselSettings& settings, const QString& releaseFile) {
    const QString text = settings.Lookup(settingKey(releaseFile), QString()).toString();
    if (text.isEmpty())
        return std::nullopt;
    const auto json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("node") || !json["node"].is_number_integer())
        return std::nullopt;
    Place place;
    place.node = json["node"].get<qint64>();
    if (json.contains("section") && json["section"].is_string())
        place.section = QString::fromStdString(json["section"].get<std::string>());
    return place;
}

void save(TesselSettings& settings, const QString& releaseFile, const Place& place) {
    nlohmann::ordered_json json;
    json["node"] = place.node;
    json["section"] = place.section.toStdString();
    settings.setValue(settingKey(releaseFile), json);
}

} // namespace ReadingPlaces
