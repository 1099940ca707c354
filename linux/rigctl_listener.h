#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "rigctl/line_assembler.h"
#include "rigctl/protocol.h"
#include "rigctl/service_setting.h"

namespace tovirel::posix {

// Where the listener's sockets wait for input: a window front-end hands
// them to its event loop (FLTK's Fl::add_fd), a headless one to PollLoop.
// Callbacks run on that loop's thread, between its other events.
class FdWatcher {
public:
    virtual ~FdWatcher() = default;
    virtual void watch(int fd, std::function<void()> onReadable) = 0;
    virtual void unwatch(int fd) = 0;
};

// The headless event loop: poll over the watched descriptors.
class PollLoop : public FdWatcher {
public:
    void watch(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;
    // Waits up to timeoutMs for input and runs the callbacks of the ready
    // descriptors; false when poll failed.
    bool runOnce(int timeoutMs);

private:
    std::map<int, std::function<void()>> callbacks_;
};


// A rigctld-compatible server, on the loopback interface unless the user
// names another address. Each client's
// lines are answered in turn; a client that sends an over-long line, asks
// to quit or stops reading its answers is let go without disturbing the
// others, and clients beyond rigctl::kMaxClients are turned away.
class RigctlListener {
public:
    RigctlListener(rigctl::Rig& rig, FdWatcher& watcher) : rig_(rig), watcher_(watcher) {}
    ~RigctlListener();
    RigctlListener(const RigctlListener&) = delete;
    RigctlListener& operator=(const RigctlListener&) = delete;

    // Listens on address:port (an IPv4 address in dots; port 0: a free
    // port the system picks); the system's reason when it cannot.
    std::optional<std::string> listen(std::uint16_t port,
                                      const std::string& address = std::string(rigctl::kLoopbackAddress));
    std::uint16_t port() const { return port_; }
    std::size_t clientCount() const { return clients_.size(); }

private:
    void acceptClients();
    void readClient(int fd);
    // False when the client could not take the whole answer.
    bool answer(int fd, std::string_view text);
    void dropClient(int fd);

    rigctl::Rig& rig_;
    FdWatcher& watcher_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::map<int, rigctl::LineAssembler> clients_;
};

}  // namespace tovirel::posix
