#include "linux/web_server.h"

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "i18n/i18n.h"
#include "linux/socket_address.h"

namespace tovirel::posix {
namespace {

constexpr int kListenBacklog = 64;
constexpr std::size_t kStreamBlock = 1024;
// Clients taken at one turn of the loop; the rest wait for the next, so
// that a crowd at the door holds up no one inside.
constexpr int kAcceptsPerTurn = 16;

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

// The library keeps every header line; its lookup finds only the first.
MHD_Result addFraming(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto& head = *static_cast<web::RequestHead*>(cls);
    if (key == nullptr) return MHD_YES;
    if (strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0) head.hosts.emplace_back(value == nullptr ? "" : value);
    if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) ++head.contentLengths;
    if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) head.transferEncoding = true;
    return MHD_YES;
}

int descriptorOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info == nullptr ? -1 : info->connect_fd;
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

// No place, and none to be had: told so before its request is read. What
// it sent already is read first: closing over unread bytes would reset
// the connection, and the answer with it.
void refuseBusy(int fd) {
    char unread[1024];
    for (std::size_t drained = 0; drained < kWebRequestMemory;) {
        const ssize_t got = recv(fd, unread, sizeof unread, MSG_DONTWAIT);
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
    }
    const std::string reply = web::busyReplyText();
    send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

}  // namespace

// One request: its head as sent, its body as it comes in.
struct WebServer::Exchange {
    // The request-target as the client wrote it; the library decodes its
    // own copy in place.
    std::string target;
    web::RequestHead head;
    bool headRead = false;
    std::string body;
    bool bodyTooLarge = false;

    web::Request request(MHD_Connection* connection, const char* method) const {
        web::Request request;
        request.method = method;
        request.head = head;
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &addField, &request.query);
        request.origin = optionalHeader(connection, "Origin");
        request.cookie = headerOf(connection, MHD_HTTP_HEADER_COOKIE);
        request.acceptLanguage = headerOf(connection, MHD_HTTP_HEADER_ACCEPT_LANGUAGE);
        request.body = body;
        request.bodyTooLarge = bodyTooLarge;
        const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (peer != nullptr && peer->client_addr != nullptr) request.peer = peerAddressOf(peer->client_addr);
        return request;
    }
};

WebServer::~WebServer() {
    if (resumedRun_) loop_.cancel(*resumedRun_);
    if (deadline_) loop_.cancel(*deadline_);
    for (Stream& stream : streams_) {
        stream.ending = true;
        resume(stream);
    }
    for (const auto& daemon : daemons_) {
        if (daemon->timer) loop_.cancel(*daemon->timer);
        loop_.unwatch(daemon->listeningFd);
        ::close(daemon->listeningFd);
        loop_.unwatch(daemon->epollFd);
        MHD_run(daemon->mhd);
        MHD_stop_daemon(daemon->mhd);
    }
}

std::optional<std::string> WebServer::listen(const net::ListenHost& host, std::uint16_t port) {
    bool missing = false;
    if (auto problem = startDaemon(host.address, port, &missing)) return problem;
    if (host.alsoWherePresent) {
        auto problem = startDaemon(*host.alsoWherePresent, port_, &missing);
        if (problem && !missing) return problem;
    }
    return std::nullopt;
}

std::optional<std::string> WebServer::startDaemon(const net::IpAddress& address, std::uint16_t port, bool* missing) {
    const ListeningSocket listening = listenOn(address, port, kListenBacklog);
    if (listening.fd < 0) {
        *missing = listening.addressMissing;
        return net::endpointText(address, port) + ": " + std::strerror(listening.error);
    }
    auto daemon = std::make_unique<Daemon>();
    daemon->server = this;
    daemon->listeningFd = listening.fd;
    // The library's own caps are the places' own: it refuses no client the
    // places let in, once a displaced one is gone.
    daemon->mhd = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_NO_LISTEN_SOCKET, 0, nullptr, nullptr, &WebServer::answer,
        daemon.get(), MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(web::kPlaces),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(web::kPlacesPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, kWebTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kWebRequestMemory,
        MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_URI_LOG_CALLBACK, &WebServer::requestBegun, nullptr,
        MHD_OPTION_NOTIFY_CONNECTION, &WebServer::connectionNotice, daemon.get(), MHD_OPTION_NOTIFY_COMPLETED,
        &WebServer::completed, this, MHD_OPTION_END);
    if (daemon->mhd == nullptr) {
        ::close(listening.fd);
        return net::endpointText(address, port) + ": " + i18n::text(i18n::Msg::WebLibraryNotStarted);
    }
    daemon->epollFd = MHD_get_daemon_info(daemon->mhd, MHD_DAEMON_INFO_EPOLL_FD)->epoll_fd;
    Daemon& started = *daemons_.emplace_back(std::move(daemon));
    loop_.watch(started.epollFd, [this, &started] { run(started); });
    loop_.watch(started.listeningFd, [this, &started] { acceptWaiting(started); });
    rearm(started);
    port_ = listening.port;
    return std::nullopt;
}

// TCP keepalive on every client: a phone that went away without a word
// frees its place, a waiting stream's too, with no wake-up of ours.
void WebServer::acceptWaiting(Daemon& daemon) {
    for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
        SocketAddress peer;
        peer.length = sizeof peer.storage;
        const int fd = accept4(daemon.listeningFd, peer.get(), &peer.length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        keepClientAlive(fd);
        take(daemon, fd, peer);
    }
}

// A displaced connection's place is free once the library has run and
// closed it; only then does the newcomer join.
void WebServer::take(Daemon& daemon, int fd, const SocketAddress& peer) {
    const auto admission = places_.admit(static_cast<web::ConnectionId>(fd), peerAddressOf(peer.storage).address);
    if (!admission.taken) {
        refuseBusy(fd);
        return;
    }
    if (admission.displaced) cutOff({*admission.displaced});
    // Refused, the library has closed it.
    if (MHD_add_connection(daemon.mhd, fd, peer.get(), peer.length) != MHD_YES) {
        places_.left(static_cast<web::ConnectionId>(fd));
    }
    rearm(daemon);
    rearmDeadline();
}

// Shut down, never closed: the library closes each through its own path
// at its next run, which comes at once.
void WebServer::cutOff(const std::vector<web::ConnectionId>& connections) {
    std::vector<Daemon*> holders;
    for (web::ConnectionId connection : connections) {
        const auto held = held_.find(static_cast<int>(connection));
        if (held == held_.end()) continue;
        ::shutdown(held->first, SHUT_RDWR);
        if (std::find(holders.begin(), holders.end(), held->second) == holders.end()) holders.push_back(held->second);
    }
    for (Daemon* daemon : holders) run(*daemon);
}

void WebServer::connectionNotice(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto& daemon = *static_cast<Daemon*>(cls);
    WebServer& server = *daemon.server;
    const int fd = descriptorOf(connection);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        server.held_[fd] = &daemon;
        return;
    }
    server.held_.erase(fd);
    server.places_.left(static_cast<web::ConnectionId>(fd));
}

void* WebServer::requestBegun(void*, const char* target, MHD_Connection*) {
    auto* exchange = new Exchange;
    exchange->target = target;
    return exchange;
}

MHD_Result WebServer::answer(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                             const char* uploadData, std::size_t* uploadSize, void** context) {
    auto& daemon = *static_cast<Daemon*>(cls);
    // Made at the request line, by requestBegun.
    auto& exchange = *static_cast<Exchange*>(*context);
    if (!exchange.headRead) {
        exchange.headRead = true;
        exchange.head.target = exchange.target;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &addFraming, &exchange.head);
        exchange.bodyTooLarge = bodyDeclaredTooLong(connection);
        const web::Request request = exchange.request(connection, method);
        // Answered before a byte of its body is read; the library then
        // closes the connection.
        if (web::refusedOnItsHead(request)) return daemon.server->respond(daemon, connection, request);
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        if (exchange.body.size() + *uploadSize > web::kMaxBody) exchange.bodyTooLarge = true;
        else exchange.body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    return daemon.server->respond(daemon, connection, exchange.request(connection, method));
}

// Answered, or ended otherwise: the connection, if it stays, waits for its
// next request from now.
void WebServer::completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
    static_cast<WebServer*>(cls)->places_.answered(static_cast<web::ConnectionId>(descriptorOf(connection)));
}

MHD_Result WebServer::respond(Daemon& daemon, MHD_Connection* connection, web::Request request) {
    const int fd = descriptorOf(connection);
    request.roomForStream = places_.roomForStream(request.peer.address);
    const web::Response answer = site_.respond(request);
    places_.answering(static_cast<web::ConnectionId>(fd), answer.eventStream);
    MHD_Response* response = nullptr;
    if (answer.eventStream) {
        Stream& stream = streams_.emplace_back();
        stream.server = this;
        stream.daemon = &daemon;
        stream.connection = connection;
        stream.fd = fd;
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
    rearmDeadline();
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

// The next request deadline, if any connection waits for one: those past
// it are cut off then.
void WebServer::rearmDeadline() {
    if (deadline_) loop_.cancel(*std::exchange(deadline_, std::nullopt));
    const auto wait = places_.timeToNextDeadline();
    if (!wait) return;
    deadline_ = loop_.runAfter(std::chrono::ceil<std::chrono::milliseconds>(*wait), [this] {
        deadline_.reset();
        cutOff(places_.takeOverdue());
        rearmDeadline();
    });
}

}  // namespace tovirel::posix
