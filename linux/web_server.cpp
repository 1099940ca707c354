#include "linux/web_server.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "i18n/i18n.h"
#include "linux/socket_address.h"

namespace tovirel::posix {
namespace {

constexpr int kListenBacklog = 64;
constexpr std::size_t kStreamBlock = 1024;

std::optional<std::string_view> optionalHeader(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

std::string_view headerOf(MHD_Connection* connection, const char* name) {
    return optionalHeader(connection, name).value_or(std::string_view());
}

MHD_Result addField(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* fields = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
    fields->emplace_back(key == nullptr ? "" : key, value == nullptr ? "" : value);
    return MHD_YES;
}

int descriptorOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info == nullptr ? -1 : info->connect_fd;
}

// TCP keepalive on every client: a phone that went away without a word
// frees its place, a waiting stream's too, with no wake-up of ours.
void connectionNotice(void*, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
    const int fd = descriptorOf(connection);
    if (fd >= 0) keepClientAlive(fd);
}

bool bodyDeclaredTooLong(MHD_Connection* connection) {
    const std::string_view length = headerOf(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    std::size_t declared = 0;
    for (char c : length) {
        if (c < '0' || c > '9' || declared > web::kMaxBody) return true;
        declared = declared * 10 + static_cast<std::size_t>(c - '0');
    }
    return declared > web::kMaxBody;
}

}  // namespace

// One request's body as it comes in.
struct WebServer::Exchange {
    std::string body;
    bool bodyTooLarge = false;
};

WebServer::~WebServer() {
    if (resumedRun_) loop_.cancel(*resumedRun_);
    for (Stream& stream : streams_) {
        stream.ending = true;
        resume(stream);
    }
    for (const auto& daemon : daemons_) {
        if (daemon->timer) loop_.cancel(*daemon->timer);
        loop_.unwatch(daemon->epollFd);
        MHD_run(daemon->mhd);
        MHD_stop_daemon(daemon->mhd);
    }
}

std::optional<std::string> WebServer::listen(const rigctl::ListenHost& host, std::uint16_t port) {
    bool missing = false;
    if (auto problem = startDaemon(host.address, port, &missing)) return problem;
    if (host.alsoWherePresent) {
        auto problem = startDaemon(*host.alsoWherePresent, port_, &missing);
        if (problem && !missing) return problem;
    }
    return std::nullopt;
}

std::optional<std::string> WebServer::startDaemon(const rigctl::IpAddress& address, std::uint16_t port, bool* missing) {
    const ListeningSocket listening = listenOn(address, port, kListenBacklog);
    if (listening.fd < 0) {
        *missing = listening.addressMissing;
        return rigctl::endpointText(address, port) + ": " + std::strerror(listening.error);
    }
    auto daemon = std::make_unique<Daemon>();
    daemon->server = this;
    unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (address.family == rigctl::IpAddress::Family::Ipv6) flags |= MHD_USE_IPv6;
    daemon->mhd = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &WebServer::answer, daemon.get(), MHD_OPTION_LISTEN_SOCKET, listening.fd,
        MHD_OPTION_CONNECTION_LIMIT, kWebConnectionLimit, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        kWebConnectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, kWebTimeoutSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kWebRequestMemory, MHD_OPTION_STRICT_FOR_CLIENT, 1,
        MHD_OPTION_NOTIFY_CONNECTION, &connectionNotice, nullptr, MHD_OPTION_NOTIFY_COMPLETED,
        &WebServer::completed, nullptr, MHD_OPTION_END);
    if (daemon->mhd == nullptr) {
        ::close(listening.fd);
        return rigctl::endpointText(address, port) + ": " + i18n::text(i18n::Msg::WebLibraryNotStarted);
    }
    daemon->epollFd = MHD_get_daemon_info(daemon->mhd, MHD_DAEMON_INFO_EPOLL_FD)->epoll_fd;
    Daemon& started = *daemons_.emplace_back(std::move(daemon));
    loop_.watch(started.epollFd, [this, &started] { run(started); });
    rearm(started);
    port_ = listening.port;
    return std::nullopt;
}

MHD_Result WebServer::answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* uploadData, std::size_t* uploadSize, void** context) {
    auto& daemon = *static_cast<Daemon*>(cls);
    if (*context == nullptr) {
        auto* exchange = new Exchange;
        *context = exchange;
        // Refused before a byte of it is read.
        exchange->bodyTooLarge = bodyDeclaredTooLong(connection);
        if (!exchange->bodyTooLarge) return MHD_YES;
    }
    auto& exchange = *static_cast<Exchange*>(*context);
    if (*uploadSize != 0) {
        if (exchange.body.size() + *uploadSize > web::kMaxBody) exchange.bodyTooLarge = true;
        else exchange.body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    web::Request request;
    request.method = method;
    request.path = url;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &addField, &request.query);
    request.host = headerOf(connection, MHD_HTTP_HEADER_HOST);
    request.origin = optionalHeader(connection, "Origin");
    request.cookie = headerOf(connection, MHD_HTTP_HEADER_COOKIE);
    request.acceptLanguage = headerOf(connection, MHD_HTTP_HEADER_ACCEPT_LANGUAGE);
    request.body = exchange.body;
    request.bodyTooLarge = exchange.bodyTooLarge;
    const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (peer != nullptr && peer->client_addr != nullptr) request.peer = peerAddressOf(peer->client_addr);
    return daemon.server->respond(daemon, connection, request);
}

void WebServer::completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
}

MHD_Result WebServer::respond(Daemon& daemon, MHD_Connection* connection, const web::Request& request) {
    const web::Response answer = site_.respond(request);
    MHD_Response* response = nullptr;
    if (answer.eventStream) {
        Stream& stream = streams_.emplace_back();
        stream.server = this;
        stream.daemon = &daemon;
        stream.connection = connection;
        stream.fd = descriptorOf(connection);
        stream.pending = answer.body;
        response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamBlock, &WebServer::readStream, &stream,
                                                     &WebServer::streamDone);
    } else {
        response = MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
}

// Nothing to send: the stream waits, out of the library's way, until an
// event or the client's end resumes it.
ssize_t WebServer::readStream(void* cls, std::uint64_t, char* buffer, std::size_t max) {
    auto& stream = *static_cast<Stream*>(cls);
    if (stream.ending) return MHD_CONTENT_READER_END_OF_STREAM;
    if (stream.pending.empty()) {
        stream.server->suspend(stream);
        return 0;
    }
    const std::size_t size = std::min(max, stream.pending.size());
    std::memcpy(buffer, stream.pending.data(), size);
    stream.pending.erase(0, size);
    return static_cast<ssize_t>(size);
}

void WebServer::streamDone(void* cls) {
    auto& stream = *static_cast<Stream*>(cls);
    WebServer& server = *stream.server;
    if (stream.suspended) server.loop_.unwatch(stream.fd);
    server.streams_.remove_if([&stream](const Stream& each) { return &each == &stream; });
}

// A client never sends on its stream: bytes, its end or an error all mean
// the stream is over.
void WebServer::suspend(Stream& stream) {
    MHD_suspend_connection(stream.connection);
    stream.suspended = true;
    loop_.watch(stream.fd, [this, &stream] {
        stream.ending = true;
        resume(stream);
        runResumed();
    });
}

void WebServer::resume(Stream& stream) {
    if (!stream.suspended) return;
    loop_.unwatch(stream.fd);
    stream.suspended = false;
    MHD_resume_connection(stream.connection);
    stream.daemon->resumed = true;
}

void WebServer::publish(std::string_view event) {
    for (Stream& stream : streams_) {
        if (stream.ending) continue;
        stream.pending += event;
        resume(stream);
    }
    runResumed();
}

// A resume neither wakes the loop nor shortens the library's timeout: it
// runs once more now, or at the next turn when inside its own callback.
void WebServer::runResumed() {
    if (insideLibrary_) {
        if (!resumedRun_) {
            resumedRun_ = loop_.runAfter(std::chrono::milliseconds(0), [this] {
                resumedRun_.reset();
                runResumed();
            });
        }
        return;
    }
    for (const auto& daemon : daemons_) {
        if (!daemon->resumed) continue;
        daemon->resumed = false;
        run(*daemon);
    }
}

void WebServer::run(Daemon& daemon) {
    insideLibrary_ = true;
    MHD_run(daemon.mhd);
    insideLibrary_ = false;
    rearm(daemon);
}

// The library's next timeout, if any: a slow client is cut off then; with
// none, no timer and no wake-up.
void WebServer::rearm(Daemon& daemon) {
    if (daemon.timer) loop_.cancel(*std::exchange(daemon.timer, std::nullopt));
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    if (MHD_get_timeout(daemon.mhd, &timeout) != MHD_YES) return;
    daemon.timer = loop_.runAfter(std::chrono::milliseconds(timeout), [this, &daemon] {
        daemon.timer.reset();
        run(daemon);
    });
}

}  // namespace tovirel::posix
