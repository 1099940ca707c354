#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "rigctl/connection.h"
#include "rigctl/protocol.h"

namespace tovirel::win32 {


// A rigctld-compatible server whose socket events reach a window as
// messages, so every command runs on the window's thread between its other
// events. A client that sends an over-long line, asks to quit or stops
// reading its answers is let go without disturbing the others; clients
// beyond rigctl::kMaxClients are turned away.
class RigctlListener {
public:
    // `window` receives `message` for every socket event and hands it to
    // onSocketEvent().
    RigctlListener(rigctl::Rig& rig, HWND window, UINT message);
    ~RigctlListener();
    RigctlListener(const RigctlListener&) = delete;
    RigctlListener& operator=(const RigctlListener&) = delete;

    // Listens on address:port (port 0: a free one the system picks); the
    // system's reason when it cannot.
    std::optional<std::string> listen(const std::string& address, std::uint16_t port);
    std::uint16_t port() const { return port_; }
    std::size_t clientCount() const { return clients_.size(); }

    // The window message's parameters: the socket, and the event with its error.
    void onSocketEvent(WPARAM socket, LPARAM event);

private:
    void acceptClients();
    void letGoOfClientsThatLeft();
    // False once nothing more waits on the socket or the client has gone.
    bool readClient(SOCKET client);
    void dropClient(SOCKET client);

    rigctl::Rig& rig_;
    HWND window_;
    UINT message_;
    bool winsockStarted_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    // Sixteen at most: a plain list keeps the program small.
    using Clients = std::vector<std::pair<SOCKET, rigctl::Connection>>;
    Clients::iterator clientOf(SOCKET client);

    Clients clients_;
};

// A Winsock error's reason in the user's language, UTF-8.
std::string socketErrorText(int error);

}  // namespace tovirel::win32
