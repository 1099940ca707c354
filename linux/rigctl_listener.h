#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "linux/event_loop.h"
#include "rigctl/connection.h"
#include "rigctl/protocol.h"
#include "rigctl/service_setting.h"

namespace tovirel::posix {

// A rigctld-compatible server, on the loopback interface unless the user
// names another address. Each client's lines are answered in turn; a
// client that sends an over-long line, asks to quit or stops reading its
// answers is let go without disturbing the others, and clients beyond
// rigctl::kMaxClients are turned away.
class RigctlListener {
public:
    RigctlListener(rigctl::Rig& rig, EventLoop& loop) : rig_(rig), loop_(loop) {}
    ~RigctlListener();
    RigctlListener(const RigctlListener&) = delete;
    RigctlListener& operator=(const RigctlListener&) = delete;

    // Listens on address:port (an IPv4 address in dots; port 0: a free
    // port the system picks); the system's reason when it cannot.
    std::optional<std::string> listen(const std::string& address, std::uint16_t port);
    // Told the address of each client taken in, for a log.
    void onClientTaken(std::function<void(const std::string& address)> told) { clientTaken_ = std::move(told); }
    std::uint16_t port() const { return port_; }
    std::size_t clientCount() const { return clients_.size(); }

private:
    void acceptClients();
    void readClient(int fd);
    void dropClient(int fd);

    rigctl::Rig& rig_;
    EventLoop& loop_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::function<void(const std::string&)> clientTaken_;
    std::map<int, rigctl::Connection> clients_;
};

}  // namespace tovirel::posix
