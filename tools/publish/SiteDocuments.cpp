/*
 * Turns manifest data into the two text documents the site serves. catalogueJson writes products
 * and their versions as a JSON array indented by two spaces, and feedXml writes one Application
 * entry under an XML declaration that names UTF-8. Both build the whole document in memory and
 * return its bytes without touching the disk.
 */
#include "SiteDocuments.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <sstream>

namespace SiteDocuments {

QByteArray catalogueJson(const std::vector<CatalogueProduct>& products) {
    // ordered_json keeps keys in the order they are pushed, so each version reads "number",
    // "date", "filename", "url" as written here rather than sorted.
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
    for (const CatalogueProduct& product : products) {
        nlohmann::ordered_json versions = nlohmann::ordered_json::array();
        for (const CatalogueVersion& version : product.versions)
            versions.push_back({{"number", version.number.toStdString()},
                                {"date", version.date.toStdString()},
                                {"filename", version.filename.toStdString()},
                                {"url", version.url.toStdString()}});
        root.push_back({{"name", product.name.toStdString()}, {"versions", versions}});
    }
    // dump(2) ends without a line break, so one is added; an empty product list gives "[]" and a
    // newline.
    return QByteArray::fromStdString(root.dump(2)) + '\n';
}

QByteArray feedXml(const ManifestApplication& application, const FeedDownloads& downloads) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node entry = document.append_child("Applications").append_child("Application");
    entry.append_attribute("AppName") = application.name.toUtf8().constData();
    // An empty value leaves its element out entirely; QString::number never gives an empty text,
    // so only the downloads, checksums and Changes can be missing from an entry.
    const auto element = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            entry.append_child(name).text() = value.toUtf8().constData();
    };
    element("CurrentMajorVersion", QString::number(application.major));
    element("CurrentMinorVersion", QString::number(application.minor));
    element("CurrentBugVersion", QString::number(application.bug));
    element("CurrentBuildVersion", QString::number(application.build));
    element("LinuxDownload", downloads.linuxUrl);
    element("LinuxSHA256", downloads.linuxSha256);
    element("OSXDownload", downloads.macUrl);
    element("OSXSHA256", downloads.macSha256);
    element("Changes", application.changes);
    std::ostringstream out;
    // The declaration node built above is the one saved, and each nesting level is indented by two
    // spaces.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

} // namespace SiteDocuments
