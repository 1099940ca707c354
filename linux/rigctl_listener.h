#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "linux/event_loop.h"
#include "rigctl/listener.h"
#include "rigctl/protocol.h"
#include "rigctl/service.h"
#include "rigctl/service_setting.h"

namespace tovirel::posix {

// The rigctld-compatible service (rigctl::Service) on the system's sockets,
// its events in an EventLoop.
class RigctlListener final : public rigctl::Listener, private rigctl::ServiceSockets {
public:
    RigctlListener(rigctl::Rig& rig, EventLoop& loop) : loop_(loop), service_(rig, *this) {}
    ~RigctlListener() override;
    RigctlListener(const RigctlListener&) = delete;
    RigctlListener& operator=(const RigctlListener&) = delete;

    // Listens on the host's addresses (port 0: a free port the system
    // picks); the place and the system's reason when it cannot.
    std::optional<std::string> listen(const net::ListenHost& host, std::uint16_t port) {
        return service_.listen(host, port);
    }
    // Where the setting says, for those it lets in.
    std::optional<std::string> listen(const net::ListenSetting& setting) override { return service_.listen(setting); }
    void tellJournal(rigctl::ServiceJournal& journal) override { service_.tellJournal(journal); }
    std::uint16_t port() const override { return service_.port(); }

private:
    Listening startListening(const net::IpAddress& address, std::uint16_t port) override;
    void stopListening() override;
    std::optional<Accepted> accept() override;
    Received receive(rigctl::ClientSocket client, std::span<char> buffer) override;
    bool hungUp(rigctl::ClientSocket client) override;
    bool send(rigctl::ClientSocket client, std::string_view text) override;
    void endSending(rigctl::ClientSocket client) override;
    void close(rigctl::ClientSocket client) override;
    void callNextTurn() override;

    EventLoop& loop_;
    std::vector<int> listening_;
    std::optional<EventLoop::TimerId> nextTurn_;
    // Last: it lets its clients go through the members above.
    rigctl::Service service_;
};

}  // namespace tovirel::posix
