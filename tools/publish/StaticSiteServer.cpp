#include "StaticSiteServer.h"

#include "Errors.h"
#include "SitePath.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <microhttpd.h>

#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The connections still sending their request's head, oldest first. The library reports
// them on its thread; a watchdog thread closes those whose time is up, so a client that
// sends one byte now and then cannot keep a connection forever. When the server is nearly
// full, a new connection closes the oldest of them at once, so half-sent requests can never
// lock the others out.
struct StaticSiteServer::Connections {
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        const MHD_Connection* connection;
        int socket;
        Clock::time_point deadline;
    };

    Connections(std::chrono::milliseconds headTimeout, unsigned limit)
        : mHeadTimeout(headTimeout), mCrowded(limit - std::min(limit, std::max(1u, limit / 8))),
          mWatchdog([this] { watch(); }) {}

    ~Connections() {
        {
            const std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWake.notify_one();
        mWatchdog.join();
    }

    void started(const MHD_Connection* connection, int socket) {
        const std::lock_guard lock(mMutex);
        // Some room is kept free; the connections of a burst may all still be waiting to be
        // read, so this is for when the server is nearly full, not for every few at once.
        if (++mOpen >= mCrowded && !mWaiting.empty()) {
            closeSocket(mWaiting.front().socket);
            mWaiting.pop_front();
        }
        mWaiting.push_back({connection, socket, Clock::now() + mHeadTimeout});
        if (mWaiting.size() == 1)
            mWake.notify_one();
    }

    void closed(const MHD_Connection* connection) {
        headArrived(connection);
        const std::lock_guard lock(mMutex);
        mOpen -= mOpen > 0 ? 1 : 0;
    }

    // Also when the connection is gone: the library reports that before it closes the
    // socket, so the watchdog never touches a socket number already given to another.
    void headArrived(const MHD_Connection* connection) {
        const std::lock_guard lock(mMutex);
        mWaiting.remove_if(
            [connection](const Waiting& entry) { return entry.connection == connection; });
    }

private:
    // Ends the connection from outside the library's thread: the library then reads its end
    // and closes it as it closes any connection whose client left.
    static void closeSocket(int socket) { ::shutdown(socket, SHUT_RDWR); }

    void watch() {
        std::unique_lock lock(mMutex);
        while (!mStopping) {
            if (mWaiting.empty()) {
                mWake.wait(lock);
            } else if (Clock::now() >= mWaiting.front().deadline) {
                closeSocket(mWaiting.front().socket);
                mWaiting.pop_front();
            } else {
                // A copy: the entry may go while this waits.
                const Clock::time_point deadline = mWaiting.front().deadline;
                mWake.wait_until(lock, deadline);
            }
        }
    }

    const std::chrono::milliseconds mHeadTimeout;
    // From this many open connections on, a new one closes the oldest still waiting.
    const unsigned mCrowded;
    unsigned mOpen = 0;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::list<Waiting> mWaiting; // every deadline is as far off, so the oldest comes first
    bool mStopping = false;
    std::thread mWatchdog;
};

// The running library daemon, and its calls into this server.
struct StaticSiteServer::Daemon {
    explicit Daemon(MHD_Daemon* daemon) : handle(daemon) {}
    ~Daemon() { MHD_stop_daemon(handle); }
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    static MHD_Result answer(void* server, MHD_Connection* connection, const char* url,
                             const char* method, const char* version, const char* uploadData,
                             size_t* uploadSize, void** state);
    static void notify(void* connections, MHD_Connection* connection, void** socketState,
                       MHD_ConnectionNotificationCode code);

    MHD_Daemon* const handle;
};

namespace {

const char notFoundText[] = "Not found\n";
const char notAllowedText[] = "Only GET and HEAD are served\n";
const char bodyRefusedText[] = "Requests with a body are not served\n";

MHD_Response* textResponse(const char* text) {
    // The text is static; the library never frees or changes it.
    MHD_Response* response = MHD_create_response_from_buffer(
        std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (response)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    return response;
}

// A file response reads from the open file as the socket drains, so neither a large release
// nor a client that reads slowly makes the server hold more than a piece of it. Nothing when
// the file is not a regular one that can be opened (not even through a link swapped in since
// the path was resolved).
MHD_Response* fileResponse(const QString& path) {
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        return nullptr;
    }
    MHD_Response* response = MHD_create_response_from_fd64(uint64_t(status.st_size), file);
    if (!response) {
        ::close(file);
        return nullptr;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            contentTypeFor(path).constData());
    return response;
}

bool announcesBody(MHD_Connection* connection) {
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return (length && std::strcmp(length, "0") != 0) ||
           MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                       MHD_HTTP_HEADER_TRANSFER_ENCODING);
}

// The path as the access log shows it: bytes outside printable ASCII percent-encoded, so a
// request cannot write control characters to the terminal.
QString printable(const char* path) {
    QByteArray shown;
    for (const char* at = path; *at; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte > 0x20 && byte < 0x7f)
            shown += char(byte);
        else
            shown += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
    }
    return QString::fromLatin1(shown);
}

// The path reaches the handler as sent, so the site's path rules see "%2F" and "%2e%2e"
// before any decoding.
size_t keepEscaped(void*, MHD_Connection*, char* text) {
    return std::strlen(text);
}

} // namespace

StaticSiteServer::StaticSiteServer(QString siteRoot, QObject* parent)
    : StaticSiteServer(std::move(siteRoot), Limits(), parent) {}

StaticSiteServer::StaticSiteServer(QString siteRoot, Limits limits, QObject* parent)
    : QObject(parent), mRoot(std::move(siteRoot)), mLimits(limits) {}

StaticSiteServer::~StaticSiteServer() {
    // The library's thread goes first: it reports to the watchdog until it ends.
    mDaemon.reset();
    mConnections.reset();
}

void StaticSiteServer::useTls(const QString& certificateFile, const QString& keyFile) {
    const auto read = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw IOError(QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
        return file.readAll();
    };
    const QByteArray certificate = read(certificateFile);
    const QByteArray key = read(keyFile);
    if (QSslCertificate::fromData(certificate).isEmpty())
        throw IOError(QStringLiteral("\"%1\" holds no PEM certificate.").arg(certificateFile));
    if (QSslKey(key, QSsl::Rsa).isNull() && QSslKey(key, QSsl::Ec).isNull())
        throw IOError(QStringLiteral("\"%1\" holds no PEM private key.").arg(keyFile));
    mCertificate = certificate;
    mKey = key;
}

std::optional<quint16> StaticSiteServer::start(const QHostAddress& host, quint16 port) {
    if (mDaemon)
        return std::nullopt;
    sockaddr_storage address{};
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO;
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof bytes.c);
        flags |= MHD_USE_IPv6;
    } else if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(host.toIPv4Address());
    } else {
        return std::nullopt;
    }
    const bool tls = !mCertificate.isEmpty();
    if (tls)
        flags |= MHD_USE_TLS;
    MHD_OptionItem tlsOptions[] = {
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, mCertificate.data()},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, mKey.data()},
        {MHD_OPTION_END, 0, nullptr},
    };
    mConnections = std::make_unique<Connections>(mLimits.headTimeout, mLimits.connections);
    MHD_Daemon* daemon =
        MHD_start_daemon(flags, port, nullptr, nullptr, &Daemon::answer, this, MHD_OPTION_SOCK_ADDR,
                         &address, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                         std::size_t(mLimits.requestHeadBytes), MHD_OPTION_CONNECTION_LIMIT,
                         unsigned(mLimits.connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
                         unsigned(mLimits.connectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
                         unsigned(mLimits.idleTimeout.count()), MHD_OPTION_NOTIFY_CONNECTION,
                         &Daemon::notify, mConnections.get(), MHD_OPTION_UNESCAPE_CALLBACK,
                         &keepEscaped, nullptr, MHD_OPTION_ARRAY, tlsOptions, MHD_OPTION_END);
    if (!daemon) {
        mConnections.reset();
        return std::nullopt;
    }
    mDaemon = std::make_unique<Daemon>(daemon);
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    return bound ? std::optional<quint16>(bound->port) : std::nullopt;
}

unsigned StaticSiteServer::connectionCount() const {
    const MHD_DaemonInfo* info =
        mDaemon ? MHD_get_daemon_info(mDaemon->handle, MHD_DAEMON_INFO_CURRENT_CONNECTIONS)
                : nullptr;
    return info ? info->num_connections : 0;
}

void StaticSiteServer::Daemon::notify(void* connections, MHD_Connection* connection, void**,
                                      MHD_ConnectionNotificationCode code) {
    auto* waiting = static_cast<Connections*>(connections);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        waiting->started(
            connection,
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd);
    else
        waiting->closed(connection);
}

MHD_Result StaticSiteServer::Daemon::answer(void* server, MHD_Connection* connection,
                                            const char* url, const char* method, const char*,
                                            const char*, size_t* uploadSize, void** state) {
    auto* self = static_cast<StaticSiteServer*>(server);
    if (*state) {
        // The answer is queued already; a body that still comes is dropped.
        *uploadSize = 0;
        return MHD_YES;
    }
    static char answeredMark;
    *state = &answeredMark;
    self->mConnections->headArrived(connection);

    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    const bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0;
    const QString requested = QString::fromUtf8(url);
    int status = MHD_HTTP_OK;
    MHD_Response* response = nullptr;
    if (!head && !get) {
        status = MHD_HTTP_METHOD_NOT_ALLOWED;
        response = textResponse(notAllowedText);
        if (response)
            MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    } else if (announcesBody(connection)) {
        status = MHD_HTTP_CONTENT_TOO_LARGE;
        response = textResponse(bodyRefusedText);
    } else {
        const std::optional<QString> path = siteFile(self->mRoot, requested);
        response = path ? fileResponse(*path) : nullptr;
        if (!response) {
            status = MHD_HTTP_NOT_FOUND;
            response = textResponse(notFoundText);
        }
    }
    if (!response)
        return MHD_NO; // out of memory: the connection is dropped
    // One request per connection: a connection is never left waiting for a next one.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(status), response);
    MHD_destroy_response(response);
    Q_EMIT self->answered(head  ? QStringLiteral("HEAD")
                          : get ? QStringLiteral("GET")
                                : QStringLiteral("other"),
                          printable(url), status);
    return queued;
}
