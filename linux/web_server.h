#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <microhttpd.h>

#include "linux/event_loop.h"
#include "linux/socket_address.h"
#include "net/listen_setting.h"
#include "web/places.h"
#include "web/site.h"

namespace tovirel::posix {

// A client that stops reading its answer for this long is cut off; a
// stream waiting for the next event is not. One that is slow to send its
// request meets web::kRequestDeadline first.
inline constexpr unsigned kWebTimeoutSeconds = 10;
// The request line and the headers must fit in it.
inline constexpr std::size_t kWebRequestMemory = 16 * 1024;

// The page over HTTP: libmicrohttpd in its external epoll mode, one daemon
// per listening address, run from the program's event loop whenever its
// descriptor is ready or its next timeout is due, and never else. The
// program accepts each client itself and hands it to the library when
// web::Places gives it a place; a connection it displaces, or one past its
// deadline, is shut down for the library to close. A stream of events
// waits suspended, its socket watched by the loop for the client's end,
// until the next event resumes it.
class WebServer {
public:
    WebServer(web::Site& site, EventLoop& loop) : site_(site), loop_(loop) {}
    // Resumes every stream, then stops the daemons.
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens on the host's addresses (port 0: one the system picks); the
    // place and the system's reason when it cannot.
    std::optional<std::string> listen(const net::ListenHost& host, std::uint16_t port);
    std::uint16_t port() const { return port_; }
    // Sends the event to every open stream.
    void publish(std::string_view event);

private:
    struct Daemon {
        WebServer* server = nullptr;
        MHD_Daemon* mhd = nullptr;
        int listeningFd = -1;
        int epollFd = -1;
        std::optional<EventLoop::TimerId> timer;
        bool resumed = false;
    };
    struct Stream {
        WebServer* server = nullptr;
        Daemon* daemon = nullptr;
        MHD_Connection* connection = nullptr;
        int fd = -1;
        std::string pending;
        bool suspended = false;
        // The client ended it, or the server stops: the next read ends it.
        bool ending = false;
    };
    struct Exchange;

    static void* requestBegun(void* cls, const char* target, MHD_Connection* connection);
    static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* uploadData, std::size_t* uploadSize, void** context);
    static void completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code);
    static void connectionNotice(void* cls, MHD_Connection* connection, void** socketContext,
                                 MHD_ConnectionNotificationCode code);
    static ssize_t readStream(void* cls, std::uint64_t position, char* buffer, std::size_t max);
    static void streamDone(void* cls);

    std::optional<std::string> startDaemon(const net::IpAddress& address, std::uint16_t port, bool* missing);
    void acceptWaiting(Daemon& daemon);
    void take(Daemon& daemon, int fd, const SocketAddress& peer);
    void cutOff(const std::vector<web::ConnectionId>& connections);
    MHD_Result respond(Daemon& daemon, MHD_Connection* connection, web::Request request);
    void suspend(Stream& stream);
    void resume(Stream& stream);
    void runResumed();
    void run(Daemon& daemon);
    void rearm(Daemon& daemon);
    void rearmDeadline();

    web::Site& site_;
    EventLoop& loop_;
    std::uint16_t port_ = 0;
    std::vector<std::unique_ptr<Daemon>> daemons_;
    std::list<Stream> streams_;
    web::Places places_;
    // The connections the library holds, by descriptor: from its started
    // notice to its closed one, the only time one may be shut down.
    std::map<int, Daemon*> held_;
    std::optional<EventLoop::TimerId> deadline_;
    bool insideLibrary_ = false;
    std::optional<EventLoop::TimerId> resumedRun_;
};

}  // namespace tovirel::posix
