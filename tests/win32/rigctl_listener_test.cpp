// The Windows listener on real loopback sockets: the test process is both
// the window that runs the commands and every client.
#include "win32/rigctl_listener.h"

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

    static void runOnce() {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kRoundMs, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    static Socket connectTo(std::uint16_t port) {
        const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        u_long nonBlocking = 1;
        ioctlsocket(client, FIONBIO, &nonBlocking);
        return client;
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

    std::optional<std::string> listenBeside(const std::string& address, std::uint16_t port) {
        win32::RigctlListener other(rig, window, kSocketMessage);
        return other.listen(address, port);
    }

    bool winsockStarted = startWinsock();
    rigctl::Rig& rig;
    HWND window = createSocketWindow();
    win32::RigctlListener listener{rig, window, kSocketMessage};
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RigctlListenerTest, Win32);

class Win32RigctlListener : public RigctlListenerTest<Win32> {};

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
    EXPECT_EQ(platform.listener.clientCount(), 1u);
}

// What the window's message says after "could not start on".
TEST_F(Win32RigctlListener, ItsReasonsAreInTheUsersLanguage) {
    struct Case {
        i18n::Language language;
        const char* inUse;
        const char* notIpv4;
    };
    const Case cases[] = {
        {i18n::Language::ru, "порт занят другой программой", "не адрес IPv4"},
        {i18n::Language::en, "the port is in use by another program", "not an IPv4 address"},
    };
    const std::string port = std::to_string(platform.listener.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inUse);
        const PinnedLanguage pinned{c.language};
        EXPECT_EQ(platform.listenBeside("127.0.0.1", platform.listener.port()),
                  "127.0.0.1:" + port + ": " + c.inUse);
        EXPECT_EQ(platform.listenBeside("localhost", platform.listener.port()),
                  "localhost:" + port + ": " + c.notIpv4);
    }
}

}  // namespace
}  // namespace tovirel::testing_support
