#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rigctl/listener.h"
#include "rigctl/protocol.h"
#include "rigctl/service.h"
#include "rigctl/service_setting.h"

namespace tovirel::win32 {

// Winsock, started when first needed and cleaned up last.
class WinsockUse {
public:
    WinsockUse() = default;
    ~WinsockUse();
    WinsockUse(const WinsockUse&) = delete;
    WinsockUse& operator=(const WinsockUse&) = delete;

    // 0, or Winsock's error.
    int start();

private:
    bool started_ = false;
};

// The rigctld-compatible service (rigctl::Service) on Winsock, whose socket
// events reach a window as messages, so that every command runs on the
// window's thread between its other events.
class RigctlListener : public rigctl::Listener, private rigctl::ServiceSockets {
public:
    // `window` receives `message` for every socket event and for the
    // service's next turn, and hands it to onSocketEvent().
    RigctlListener(rigctl::Rig& rig, HWND window, UINT message)
        : window_(window), message_(message), service_(rig, *this) {}
    RigctlListener(const RigctlListener&) = delete;
    RigctlListener& operator=(const RigctlListener&) = delete;

    // Listens on the host's addresses (port 0: a free one the system
    // picks); the place and the system's reason when it cannot.
    std::optional<std::string> listen(const net::ListenHost& host, std::uint16_t port) {
        return service_.listen(host, port);
    }
    // Where the setting says, for those it lets in.
    std::optional<std::string> listen(const net::ListenSetting& setting) override { return service_.listen(setting); }
    void tellJournal(rigctl::ServiceJournal& journal) override { service_.tellJournal(journal); }
    std::uint16_t port() const override { return service_.port(); }

    // The window message's parameters: the socket (INVALID_SOCKET for the
    // next turn), and the event with its error.
    void onSocketEvent(WPARAM socket, LPARAM event);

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

    WinsockUse winsock_;
    HWND window_;
    UINT message_;
    std::vector<SOCKET> listening_;
    // Last: it lets its clients go through the members above.
    rigctl::Service service_;
};

// Turns TCP keepalive on for a client, as rigctl::kClientKeepAlive says;
// false when the system refused its times.
bool keepClientAlive(SOCKET client);

// A Winsock error's reason in the user's language, UTF-8.
std::string socketErrorText(int error);

}  // namespace tovirel::win32
