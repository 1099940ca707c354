// The Windows listener on real loopback sockets: the test process is both
// the window that runs the commands and every client.
#include "win32/rigctl_listener.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pinned_language.h"
#include "tests/support/rigctl_listener_cases.h"

namespace tovirel::testing_support {
namespace {

// Each round of the message loop waits at most this long for a message.
constexpr DWORD kRoundMs = 20;
constexpr UINT kSocketMessage = WM_APP + 7;

win32::RigctlListener* gListener = nullptr;

LRESULT CALLBACK socketWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSocketMessage && gListener != nullptr) {
        gListener->onSocketEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND createSocketWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = socketWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RigctlListenerTest";
    RegisterClassW(&windowClass);
    return CreateWindowW(L"RigctlListenerTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                         nullptr);
}

bool startWinsock() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

// The client's own address and port, as Winsock writes it.
std::string endpointText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(address);
        InetNtopA(AF_INET6, &ipv6.sin6_addr, text, sizeof text);
        return "[" + std::string(text) + "]:" + std::to_string(ntohs(ipv6.sin6_port));
    }
    const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
    InetNtopA(AF_INET, &ipv4.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(ipv4.sin_port));
}

// The service on the IPv4 loopback, or on both loopbacks by the name
// localhost, its clients then coming over IPv6.
template <bool kLocalhost>
struct Win32 {
    using Socket = SOCKET;

    explicit Win32(rigctl::Rig& served) : rig(served) {
        EXPECT_TRUE(winsockStarted);
        gListener = &listener;
    }

    ~Win32() {
        gListener = nullptr;
        DestroyWindow(window);
        if (winsockStarted) WSACleanup();
    }

    static net::ListenHost host() {
        return kLocalhost ? rigctl::serviceSettingFrom("localhost:4532").host : net::ListenHost{};
    }

    static void runOnce() {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kRoundMs, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    static Socket connectTo(std::uint16_t port) {
        sockaddr_storage address{};
        int length = 0;
        if (kLocalhost) {
            auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address);
            ipv6.sin6_family = AF_INET6;
            ipv6.sin6_port = htons(port);
            ipv6.sin6_addr = in6addr_loopback;
            length = sizeof ipv6;
        } else {
            auto& ipv4 = reinterpret_cast<sockaddr_in&>(address);
            ipv4.sin_family = AF_INET;
            ipv4.sin_port = htons(port);
            ipv4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof ipv4;
        }
        const SOCKET client = socket(address.ss_family, SOCK_STREAM, IPPROTO_TCP);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
        u_long nonBlocking = 1;
        ioctlsocket(client, FIONBIO, &nonBlocking);
        return client;
    }

    static std::string endpointOf(Socket client) {
        sockaddr_storage address{};
        int length = sizeof address;
        getsockname(client, reinterpret_cast<sockaddr*>(&address), &length);
        return endpointText(address);
    }

    static bool sendAll(Socket client, std::string_view text) {
        return send(client, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
    }

    static Received receive(Socket client, std::string& text) {
        char buffer[4096];
        const int received = recv(client, buffer, sizeof buffer, 0);
        if (received == 0 || (received < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) return Received::Closed;
        if (received < 0) return Received::Nothing;
        text.append(buffer, static_cast<std::size_t>(received));
        return Received::Text;
    }

    static void close(Socket client) { closesocket(client); }

    std::optional<std::string> listenBeside(const net::ListenHost& host, std::uint16_t port) {
        win32::RigctlListener other(rig, window, kSocketMessage);
        return other.listen(host, port);
    }

    bool winsockStarted = startWinsock();
    rigctl::Rig& rig;
    HWND window = createSocketWindow();
    win32::RigctlListener listener{rig, window, kSocketMessage};
};

using Hosts = ::testing::Types<Win32<false>, Win32<true>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RigctlListenerTest, Hosts);

class Win32RigctlListener : public RigctlListenerTest<Win32<false>> {};

// Handles of closed sockets come back for new clients while events of the
// old ones may still wait in the queue.
TEST_F(Win32RigctlListener, ManyShortClientsLeaveTheListenerServing) {
    const SOCKET stayer = connectClient();
    for (int cycle = 0; cycle < 300; ++cycle) {
        const SOCKET client = connectClient();
        if (cycle % 2 == 0) sendAll(client, "f\n");
        hangUp(client);
    }
    EXPECT_EQ(ask(stayer, "f\n"), "7000000\n");
    EXPECT_EQ(journal.clientsPresent(), 1u);
}

// What the window's message says after "could not start on".
TEST_F(Win32RigctlListener, ItsReasonsAreInTheUsersLanguage) {
    struct Case {
        i18n::Language language;
        const char* inUse;
        const char* notHere;
    };
    const Case cases[] = {
        {i18n::Language::ru, "порт занят другой программой", "адрес не принадлежит этому компьютеру"},
        {i18n::Language::en, "the port is in use by another program", "the address is not one of this computer's"},
    };
    const std::string port = std::to_string(platform.listener.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inUse);
        const PinnedLanguage pinned{c.language};
        EXPECT_EQ(platform.listenBeside(net::ListenHost{}, platform.listener.port()),
                  "127.0.0.1:" + port + ": " + c.inUse);
        EXPECT_EQ(platform.listenBeside(rigctl::serviceSettingFrom("192.0.2.1:1").host, platform.listener.port()),
                  "192.0.2.1:" + port + ": " + c.notHere);
    }
}

// Idle clients are asked after a minute whether they are still there, a few
// times ten seconds apart, as far as the system lets a program say.
TEST(Win32KeepAlive, IsOnWithTheServicesTimes) {
    ASSERT_TRUE(startWinsock());
    const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_TRUE(win32::keepClientAlive(client));
    DWORD on = 0;
    int length = sizeof on;
    EXPECT_EQ(getsockopt(client, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &length), 0);
    EXPECT_EQ(on, 1u);
    closesocket(client);
    WSACleanup();
}

}  // namespace
}  // namespace tovirel::testing_support
