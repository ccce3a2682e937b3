/*
 * Converts an InstanceRequest to one compact JSON line and back, checking incoming lines strictly.
 * encode picks a single shape (a link first, then a search, else the file list) and stamps it with
 * the format version. decode rejects oversize input, input that is not an object and a wrong
 * version. It then dispatches on the request field to the search or link decoder, or handles open
 * itself; each demands an exact set of keys and typed values. Every refusal goes through refuse.
 */
#include "InstanceRequest.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace {

// Bumped when the request changes shape, so an older running instance refuses a newer
// sender's request instead of misreading it.
constexpr int formatVersion = 1;

// Writes the reason only when the caller asked for one, and returns an empty result so a decoder
// can return it directly.
std::optional<InstanceRequest> refuse(QString* problem, const QString& why) {
    if (problem)
        *problem = why;
    return std::nullopt;
}

// A search request: exactly format, request, terms and release, both texts, by the same rules
// the sender applied.
std::optional<InstanceRequest> decodeSearch(const nlohmann::json& message, QString* problem) {
    // decode has already found format and request, so four keys with terms and release among them
    // leave room for nothing else.
    if (message.size() != 4 || !message.contains("terms") || !message.contains("release"))
        return refuse(
            problem,
            QStringLiteral("a search must hold exactly format, request, terms and release"));
    const nlohmann::json& terms = message["terms"];
    const nlohmann::json& release = message["release"];
    if (!terms.is_string() || !release.is_string())
        return refuse(problem, QStringLiteral("a search's terms and release are not texts"));
    InstanceSearch search{QString::fromStdString(terms.get<std::string>()),
                          QString::fromStdString(release.get<std::string>())};
    if (const QString why = InstanceSearchRules::problem(search); !why.isEmpty())
        return refuse(problem, why);
    return InstanceRequest{{}, std::move(search)};
}

// A link's request: exactly format, request, release, node and anchor, by the sender's rules.
std::optional<InstanceRequest> decodeLink(const nlohmann::json& message, QString* problem) {
    // Format and request are known to be present, so five keys with these three among them leave
    // room for nothing more.
    if (message.size() != 5 || !message.contains("release") || !message.contains("node") ||
        !message.contains("anchor"))
        return refuse(problem, QStringLiteral("a link must hold exactly format, request, "
                                              "release, node and anchor"));
    const nlohmann::json& release = message["release"];
    const nlohmann::json& node = message["node"];
    const nlohmann::json& anchor = message["anchor"];
    // node must be a JSON integer; a number with a fraction, or a number written as text, is
    // refused.
    if (!release.is_string() || !node.is_number_integer() || !anchor.is_string())
        return refuse(problem, QStringLiteral("a link's release, node or anchor is mistyped"));
    InstanceLink link{QString::fromStdString(release.get<std::string>()), node.get<qint64>(),
                      QString::fromStdString(anchor.get<std::string>())};
    if (const QString why = InstanceLinkRules::problem(link); !why.isEmpty())
        return refuse(problem, why);
    return InstanceRequest{{}, std::nullopt, std::move(link)};
}

} // namespace

QByteArray InstanceRequestFormat::encode(const InstanceRequest& request) {
    nlohmann::json message;
    // A link wins over a search, and a search over files, so a request holding more than one sends
    // only the first.
    if (request.link) {
        message = {{"format", formatVersion},
                   {"request", "show"},
                   {"release", request.link->release.toStdString()},
                   {"node", request.link->node},
                   {"anchor", request.link->anchor.toStdString()}};
    } else if (request.search) {
        message = {{"format", formatVersion},
                   {"request", "search"},
                   {"terms", request.search->terms.toStdString()},
                   {"release", request.search->release.toStdString()}};
    } else {
        nlohmann::json files = nlohmann::json::array();
        for (const QString& file : request.files)
            files.push_back(QFileInfo(file).absoluteFilePath().toStdString());
        message = {{"format", formatVersion}, {"request", "open"}, {"files", std::move(files)}};
    }
    // Invalid UTF-8 in a file name is replaced rather than thrown on; such a name cannot be
    // opened either way, and the running instance says so.
    QByteArray line = QByteArray::fromStdString(
        message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    line.append('\n');
    return line;
}

std::optional<InstanceRequest> InstanceRequestFormat::decode(const QByteArray& line,
                                                             QString* problem) {
    if (line.size() > maximumLineBytes)
        return refuse(problem,
                      QStringLiteral("the request is longer than %1 bytes").arg(maximumLineBytes));
    // With exceptions off, malformed JSON yields a discarded value instead of a throw.
    const nlohmann::json message = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return refuse(problem, QStringLiteral("the request is not a JSON object"));
    // A format field of another type or value is refused as well, so a text "1" does not pass.
    if (!message.contains("format") || message["format"] != formatVersion)
        return refuse(problem, QStringLiteral("the request's format is not %1").arg(formatVersion));
    // Each contains check comes first because reading a missing key from a const object is not
    // allowed.
    if (message.contains("request") && message["request"] == "search")
        return decodeSearch(message, problem);
    if (message.contains("request") && message["request"] == "show")
        return decodeLink(message, problem);
    // Anything that is not a search or show request lands here, including one without a request
    // field, which then fails this shape check.
    if (message.size() != 3 || !message.contains("request") || !message.contains("files"))
        return refuse(problem,
                      QStringLiteral("the request must hold exactly format, request and files"));
    // With the shape right, a request other than open is named as unknown.
    if (message["request"] != "open")
        return refuse(problem,
                      QStringLiteral("the only requests are \"open\", \"search\" and \"show\""));
    const nlohmann::json& files = message["files"];
    if (!files.is_array())
        return refuse(problem, QStringLiteral("files is not a list"));

    // An empty files list is valid and gives a request with no files.
    InstanceRequest request;
    for (const nlohmann::json& file : files) {
        if (!file.is_string())
            return refuse(problem, QStringLiteral("a file is not a text"));
        const QString path = QString::fromStdString(file.get<std::string>());
        // An empty name, an embedded NUL or a relative name is refused, since the receiver cannot
        // resolve a name against the sender's folder.
        if (path.isEmpty() || path.contains(QChar(u'\0')) || !QDir::isAbsolutePath(path))
            return refuse(problem, QStringLiteral("a file is not an absolute path"));
        // cleanPath folds separators and dot segments, so /a/./b/../c arrives as /a/c.
        request.files.append(QDir::cleanPath(path));
    }
    return request;
}
