#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/allow_list.h"
#include "net/ip_address.h"
#include "net/listen_setting.h"
#include "rigctl/connection.h"
#include "rigctl/protocol.h"
#include "rigctl/service_clock.h"

namespace tovirel::rigctl {

// Lines of one client answered in a turn of the loop; the rest wait for the
// next turn, so that no client's input holds the others.
inline constexpr std::size_t kLinesPerTurn = 16;

// TCP keepalive on every client: one whose machine went away without a word
// is let go after about a minute and a half, and its place is free again.
struct KeepAlive {
    std::chrono::seconds idle;
    std::chrono::seconds interval;
    int probes;
};
inline constexpr KeepAlive kClientKeepAlive{std::chrono::seconds(60), std::chrono::seconds(10), 3};

// A client's socket as the system names it.
using ClientSocket = std::uintptr_t;

// The system's sockets and event loop under the service, one implementation
// per platform. Each call returns at once.
class ServiceSockets {
public:
    struct Listening {
        std::uint16_t port = 0;
        // The system's reason when it cannot listen.
        std::optional<std::string> problem;
        // The system has no such address, or no such family at all.
        bool addressMissing = false;
    };
    struct Accepted {
        ClientSocket socket;
        net::PeerAddress peer;
    };
    struct Received {
        enum class Kind { Bytes, Nothing, Ended };
        Kind kind = Kind::Nothing;
        std::size_t size = 0;
    };

    // Listens on one more address (port 0: one the system picks); from then
    // on Service::clientsWaiting() runs whenever clients wait on it.
    virtual Listening startListening(const net::IpAddress& address, std::uint16_t port) = 0;
    virtual void stopListening() = 0;
    // The next client waiting on any listening socket, with TCP keepalive
    // (kClientKeepAlive) on; from then on Service::clientReadable() runs
    // whenever it sends or hangs up.
    virtual std::optional<Accepted> accept() = 0;
    virtual Received receive(ClientSocket client, std::span<char> buffer) = 0;
    // The client hung up, or its connection broke, though what it sent
    // before may still wait unread.
    virtual bool hungUp(ClientSocket client) = 0;
    // False when the client could not take the whole text at once.
    virtual bool send(ClientSocket client, std::string_view text) = 0;
    // The client reads the end of its answers; what it sends may still be read.
    virtual void endSending(ClientSocket client) = 0;
    virtual void close(ClientSocket client) = 0;
    // Service::nextTurn() runs once at the loop's next turn, after the
    // events already waiting.
    virtual void callNextTurn() = 0;

protected:
    ~ServiceSockets() = default;
};

// What the service tells of its clients, for a log.
class ServiceJournal {
public:
    virtual void clientTaken(const net::PeerAddress& peer) = 0;
    // Closed as it came, unread: the allow-list does not admit it.
    virtual void clientKeptOut(const net::PeerAddress& peer) = 0;
    // However it went: it quit or hung up, or was let go.
    virtual void clientLeft(const net::PeerAddress& peer) = 0;
    // A command answered with a status other than RPRT 0, as the client sent
    // it: printableRequest() makes it one line of a log.
    virtual void requestRefused(const net::PeerAddress& peer, std::string_view request, int status) = 0;
    // Around the answers to a client's lines: whatever changes meanwhile is
    // that client's doing.
    virtual void answering(const net::PeerAddress& peer) = 0;
    virtual void answered() = 0;

protected:
    ~ServiceJournal() = default;
};

// A request as a log line shows it: control characters (C1 ones too, which
// terminals act on) and broken UTF-8 written \xNN.
std::string printableRequest(std::string_view request);

// The rigctld-compatible service over the platform's sockets. Each client's
// lines are answered in turn, kLinesPerTurn at most a turn; a client that
// sends an over-long line, asks to quit or stops reading its answers is let
// go without disturbing the others. At rigctl::kMaxClients, clients that
// hung up go first; if none has, a newcomer takes the place of the client
// silent longest (no bytes from it for the longest time). A newcomer the
// allow-list does not admit is closed before anything of it is read, and
// takes nobody's place.
class Service {
public:
    Service(Rig& rig, ServiceSockets& sockets, const ServiceClock& clock = steadyClock());
    // Lets every client go, untold, and stops listening: the sockets must
    // outlive the service.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Listens on the host's addresses (port 0: one the system picks); the
    // place and the system's reason when it cannot.
    std::optional<std::string> listen(const net::ListenHost& host, std::uint16_t port);
    // Listens where the setting says, for those it lets in.
    std::optional<std::string> listen(const net::ListenSetting& setting) {
        allowOnly(setting.allowed);
        return listen(setting.host, setting.port);
    }
    std::uint16_t port() const { return port_; }
    // Who may connect from now on; anyone until it is told.
    void allowOnly(net::AllowList allowed) { allowed_ = std::move(allowed); }
    void tellJournal(ServiceJournal& journal) { journal_ = &journal; }

    // The platform's events.
    void clientsWaiting();
    void clientReadable(ClientSocket socket);
    void nextTurn();

private:
    struct Client {
        ClientSocket socket;
        net::PeerAddress peer;
        ServiceClock::TimePoint lastHeard;
        Connection connection;
        // Bytes or its end may wait unread.
        bool mayHaveBytes = true;
        // Its share of this turn is spent: it goes on at the next.
        bool waitingTurn = false;
    };
    class Answers;

    Client* find(ClientSocket socket);
    void take(const ServiceSockets::Accepted& accepted);
    void keepOut(const ServiceSockets::Accepted& accepted);
    void makeRoom();
    void serve(Client& client);
    void waitForNextTurn(Client& client);
    void letGo(Client& client, Connection::Next why);
    Client& silentLongest();

    Rig& rig_;
    ServiceSockets& sockets_;
    const ServiceClock& clock_;
    ServiceJournal* journal_ = nullptr;
    net::AllowList allowed_;
    std::uint16_t port_ = 0;
    bool turnCalled_ = false;
    // In order of arrival. Sixteen at most: a plain list keeps the Windows
    // program small.
    std::vector<Client> clients_;
};

}  // namespace tovirel::rigctl
