#pragma once

#include "InstanceLink.h"
#include "InstanceSearch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What a second start of the program asks of the one already running: open these release
// files, or, with none, show the catalogue; or show a search, or a page a link names. Travels as
// one line of JSON over the instance channel; anything else that arrives there is refused.
struct InstanceRequest {
    // Absolute paths; the sender resolves them against its own working folder, which the
    // running instance does not share.
    QStringList files;
    // A search to show instead of opening files; it always comes alone.
    std::optional<InstanceSearch> search = std::nullopt;
    // A page of a local release to show instead (a copied link); it always comes alone.
    std::optional<InstanceLink> link = std::nullopt;

    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

namespace InstanceRequestFormat {

// A request line may not grow beyond this; a longer one is refused unread.
inline constexpr qsizetype maximumLineBytes = 64 * 1024;

// The running instance's answers, each one line.
inline constexpr char acceptedReply[] = "accepted\n";
inline constexpr char refusedReply[] = "refused\n";

// The request as one line, ending in a newline. Relative paths are made absolute first; a
// search's files are not sent.
QByteArray encode(const InstanceRequest& request);

// The request a line (without its newline) holds, or nothing when it is not a well-formed
// request; `problem` then says why, for the log.
std::optional<InstanceRequest> decode(const QByteArray& line, QString* problem = nullptr);

} // namespace InstanceRequestFormat
