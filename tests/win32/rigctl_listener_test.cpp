// The Windows listener on real loopback sockets: the test process is both
// the window that runs the commands and every client.
#include "win32/rigctl_listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fake_tuner_view.h"
#include "tuning/session.h"

namespace tovirel::win32 {
namespace {

// Rounds of the message loop a test waits for an answer before it gives
// up; each round waits at most kRoundMs for a message.
constexpr int kRounds = 500;
constexpr DWORD kRoundMs = 20;
constexpr UINT kSocketMessage = WM_APP + 7;

RigctlListener* gListener = nullptr;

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

void runMessagesOnce() {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kRoundMs, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

class RigctlListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        TunerState& state = session.state();
        state.ChanCode20 = 49;
        state.ChanCode40 = 33;
        state.ChanCode80 = 17;
        state.Band = kBand40;
        session.refresh({});
        gListener = &listener;
        ASSERT_EQ(listener.listen("127.0.0.1", 0), std::nullopt);
        ASSERT_NE(listener.port(), 0);
    }

    void TearDown() override {
        for (SOCKET client : clients) closesocket(client);
        gListener = nullptr;
        DestroyWindow(window);
        WSACleanup();
    }

    SOCKET connectClient() {
        const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(listener.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        u_long nonBlocking = 1;
        ioctlsocket(client, FIONBIO, &nonBlocking);
        clients.push_back(client);
        runMessagesOnce();
        return client;
    }

    // What the client has read once its text ends so, or once the server
    // closed it; `closed` says which.
    std::string readUntil(SOCKET client, std::string_view ending, bool* closed = nullptr) {
        std::string text;
        for (int round = 0; round < kRounds; ++round) {
            runMessagesOnce();
            char buffer[4096];
            const int received = recv(client, buffer, sizeof buffer, 0);
            if (received == 0 || (received < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) {
                if (closed != nullptr) *closed = true;
                return text;
            }
            if (received > 0) text.append(buffer, static_cast<std::size_t>(received));
            if (!ending.empty() && text.ends_with(ending)) break;
        }
        if (closed != nullptr) *closed = false;
        return text;
    }

    bool closedByServer(SOCKET client) {
        bool closed = false;
        readUntil(client, {}, &closed);
        return closed;
    }

    void sendAll(SOCKET client, std::string_view text) {
        EXPECT_EQ(send(client, text.data(), static_cast<int>(text.size()), 0), static_cast<int>(text.size()));
    }

    std::string ask(SOCKET client, std::string_view request, std::string_view ending = "\n") {
        sendAll(client, request);
        return readUntil(client, ending);
    }

    testing_support::RecordingSender sender;
    Session session{sender};
    rigctl::SessionRig rig{session};
    HWND window = createSocketWindow();
    RigctlListener listener{rig, window, kSocketMessage};
    std::vector<SOCKET> clients;
};

TEST_F(RigctlListenerTest, ClientsShareOneRadio) {
    const SOCKET first = connectClient();
    const SOCKET second = connectClient();
    EXPECT_EQ(listener.clientCount(), 2u);

    EXPECT_EQ(ask(first, "f\n"), "7000000\n");
    EXPECT_EQ(ask(second, "F 14074000.000000\r\n"), "RPRT 0\n");
    EXPECT_EQ(ask(first, "+f +m +v\n", "VFOA\nRPRT 0\n"),
              "get_freq:\nFrequency: 14074000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
              "get_vfo:\nVFO: VFOA\nRPRT 0\n");
    EXPECT_EQ(sender.words.back(), "000111111010100010101001") << "14.074 tunes the 14.06 channel";
}

TEST_F(RigctlListenerTest, ALineMayArriveInPieces) {
    const SOCKET client = connectClient();
    for (std::string_view piece : {"\\get_pow", "erstat \\chk"}) {
        sendAll(client, piece);
        runMessagesOnce();
        char byte = 0;
        EXPECT_EQ(recv(client, &byte, 1, 0), SOCKET_ERROR) << "no answer before the line ends";
    }
    EXPECT_EQ(ask(client, "_vfo\n", "1\n0\n"), "1\n0\n");
}

TEST_F(RigctlListenerTest, TheSeventeenthClientIsTurnedAwayAndTheOthersStay) {
    std::vector<SOCKET> admitted;
    for (std::size_t k = 0; k < rigctl::kMaxClients; ++k) admitted.push_back(connectClient());
    const SOCKET extra = connectClient();

    EXPECT_TRUE(closedByServer(extra));
    EXPECT_EQ(listener.clientCount(), rigctl::kMaxClients);
    for (SOCKET client : admitted) EXPECT_EQ(ask(client, "t\n"), "0\n");

    ask(admitted.front(), "q\n");
    EXPECT_TRUE(closedByServer(admitted.front()));
    EXPECT_EQ(listener.clientCount(), rigctl::kMaxClients - 1);
    const SOCKET another = connectClient();
    EXPECT_EQ(ask(another, "f\n"), "7000000\n") << "a place freed is taken again";
}

TEST_F(RigctlListenerTest, AnOverlongLineLetsGoOfThatClientOnly) {
    const SOCKET talker = connectClient();
    const SOCKET neighbour = connectClient();
    const std::string overlong = std::string(rigctl::kMaxLineLength + 1, 'f') + "\n";

    bool closed = false;
    sendAll(talker, overlong);
    EXPECT_EQ(readUntil(talker, "\n", &closed), "RPRT -8\n");
    EXPECT_TRUE(closedByServer(talker));
    EXPECT_EQ(listener.clientCount(), 1u);
    EXPECT_EQ(ask(neighbour, "f\n"), "7000000\n");
}

TEST_F(RigctlListenerTest, QuitAndHangingUpEndTheClient) {
    const SOCKET quitter = connectClient();
    const SOCKET leaver = connectClient();
    const SOCKET stayer = connectClient();

    EXPECT_EQ(ask(quitter, "f q\n"), "7000000\n");
    EXPECT_TRUE(closedByServer(quitter));
    sendAll(leaver, "F 7074000\n");
    closesocket(leaver);
    clients.erase(std::find(clients.begin(), clients.end(), leaver));
    EXPECT_EQ(ask(stayer, "x\n"), "RPRT -11\n");
    EXPECT_EQ(listener.clientCount(), 1u);
    EXPECT_EQ(ask(stayer, "f\n"), "7074000\n") << "what a client sent before it hung up is still done";
}

// Handles of closed sockets come back for new clients while events of the
// old ones may still wait in the queue.
TEST_F(RigctlListenerTest, ManyShortClientsLeaveTheListenerServing) {
    const SOCKET stayer = connectClient();
    for (int cycle = 0; cycle < 300; ++cycle) {
        const SOCKET client = connectClient();
        if (cycle % 2 == 0) sendAll(client, "f\n");
        closesocket(client);
        clients.pop_back();
    }
    EXPECT_EQ(ask(stayer, "f\n"), "7000000\n");
    EXPECT_EQ(listener.clientCount(), 1u);
}

TEST_F(RigctlListenerTest, APortInUseIsReportedWithTheSystemsReason) {
    RigctlListener second(rig, window, kSocketMessage);
    const auto reason = second.listen("127.0.0.1", listener.port());
    ASSERT_TRUE(reason.has_value());
    const std::string where = "127.0.0.1:" + std::to_string(listener.port()) + ": ";
    EXPECT_EQ(reason->rfind(where, 0), 0u) << *reason;
    EXPECT_GT(reason->size(), where.size()) << "the system's reason follows";
}

}  // namespace
}  // namespace tovirel::win32
