#pragma once

// What every platform's rigctl listener must do, as typed tests on real
// loopback sockets: the test process is both the server and every client.
// A platform instantiates them with types built from the rigctl::Rig they
// serve, one for each host they listen on, that have:
//   using Socket = …;
//   static net::ListenHost host();  // where the listener listens
//   RigctlListener listener;  // listen(), port(), tellJournal()
//   void runOnce();  // one round of its event loop, waiting a little at most
//   Socket connectTo(std::uint16_t port);  // a connected client, on the host's
//       // last address, that never blocks
//   std::string endpointOf(Socket);  // the client's own address and port,
//       // as "127.0.0.1:50312" or "[::1]:50312"
//   bool sendAll(Socket, std::string_view);
//   Received receive(Socket, std::string& text);  // appends what has come
//   void close(Socket);
//   std::optional<std::string> listenBeside(const net::ListenHost& host, std::uint16_t port);
//       // what a second listener's listen() says

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rigctl/protocol.h"
#include "rigctl/service_setting.h"
#include "tests/support/first_start_radio.h"
#include "tests/support/recording_journal.h"

namespace tovirel::testing_support {

enum class Received { Text, Nothing, Closed };

template <typename Platform>
class RigctlListenerTest : public ::testing::Test {
protected:
    using Socket = typename Platform::Socket;

    // Rounds of the loop a test waits for an answer before it gives up.
    static constexpr int kRounds = 500;

    // The journal counts the clients present.
    void SetUp() override {
        platform.listener.tellJournal(journal);
        ASSERT_EQ(platform.listener.listen(Platform::host(), 0), std::nullopt);
        ASSERT_NE(platform.listener.port(), 0);
    }

    void TearDown() override {
        for (Socket client : clients) platform.close(client);
    }

    Socket connectClient() {
        const Socket client = platform.connectTo(platform.listener.port());
        clients.push_back(client);
        platform.runOnce();
        return client;
    }

    void hangUp(Socket client) {
        platform.close(client);
        clients.erase(std::find(clients.begin(), clients.end(), client));
    }

    // What the client has read once its text ends so, or once the server
    // closed it; `closed` says which.
    std::string readUntil(Socket client, std::string_view ending, bool* closed = nullptr) {
        std::string text;
        for (int round = 0; round < kRounds; ++round) {
            platform.runOnce();
            if (platform.receive(client, text) == Received::Closed) {
                if (closed != nullptr) *closed = true;
                return text;
            }
            if (!ending.empty() && text.ends_with(ending)) break;
        }
        if (closed != nullptr) *closed = false;
        return text;
    }

    bool closedByServer(Socket client) {
        bool closed = false;
        readUntil(client, {}, &closed);
        return closed;
    }

    void sendAll(Socket client, std::string_view text) { EXPECT_TRUE(platform.sendAll(client, text)) << text; }

    std::string ask(Socket client, std::string_view request, std::string_view ending = "\n") {
        sendAll(client, request);
        return readUntil(client, ending);
    }

    // A hang-up may reach the listener a round after the lines sent before it.
    void runUntilClientsAre(std::size_t count) {
        for (int round = 0; round < kRounds && journal.clientsPresent() != count; ++round) platform.runOnce();
    }

    RecordingJournal journal;
    FirstStartRadio radio;
    RecordingSender& sender = radio.sender;
    Session& session = radio.session;
    rigctl::SessionRig& rig = radio.rig;
    Platform platform{rig};
    std::vector<Socket> clients;
};

TYPED_TEST_SUITE_P(RigctlListenerTest);

TYPED_TEST_P(RigctlListenerTest, ClientsShareOneRadio) {
    const auto first = this->connectClient();
    const auto second = this->connectClient();
    EXPECT_EQ(this->journal.clientsPresent(), 2u);

    EXPECT_EQ(this->ask(first, "f\n"), "7000000\n");
    EXPECT_EQ(this->ask(second, "F 14074000.000000\r\n"), "RPRT 0\n");
    EXPECT_EQ(this->ask(first, "+f +m +v\n", "VFOA\nRPRT 0\n"),
              "get_freq:\nFrequency: 14074000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
              "get_vfo:\nVFO: VFOA\nRPRT 0\n");
    EXPECT_EQ(this->sender.words.back(), "000111111010100010101001") << "14.074 tunes the 14.06 channel";
}

TYPED_TEST_P(RigctlListenerTest, ALineMayArriveInPieces) {
    const auto client = this->connectClient();
    for (std::string_view piece : {"\\get_pow", "erstat \\chk"}) {
        this->sendAll(client, piece);
        this->platform.runOnce();
        std::string text;
        EXPECT_EQ(this->platform.receive(client, text), Received::Nothing) << "no answer before the line ends";
    }
    EXPECT_EQ(this->ask(client, "_vfo\n", "1\n0\n"), "1\n0\n");
}

TYPED_TEST_P(RigctlListenerTest, AtTheCapANewcomerTakesThePlaceOfTheClientSilentLongest) {
    std::vector<typename TestFixture::Socket> admitted;
    for (std::size_t k = 0; k < rigctl::kMaxClients; ++k) admitted.push_back(this->connectClient());
    // All but the fifth speak after it came: it is silent longest, though
    // neither the first nor the last comer.
    constexpr std::size_t kSilent = 4;
    for (std::size_t k = 0; k < admitted.size(); ++k) {
        if (k == kSilent) continue;
        EXPECT_EQ(this->ask(admitted[k], "t\n"), "0\n");
    }
    const auto newcomer = this->connectClient();

    EXPECT_TRUE(this->closedByServer(admitted[kSilent]));
    EXPECT_EQ(this->ask(newcomer, "f\n"), "7000000\n");
    EXPECT_EQ(this->journal.clientsPresent(), rigctl::kMaxClients);
    for (std::size_t k = 0; k < admitted.size(); ++k) {
        if (k == kSilent) continue;
        EXPECT_EQ(this->ask(admitted[k], "t\n"), "0\n") << "client " << k << " stays";
    }

    this->ask(admitted.front(), "q\n");
    EXPECT_TRUE(this->closedByServer(admitted.front()));
    EXPECT_EQ(this->journal.clientsPresent(), rigctl::kMaxClients - 1);
    const auto another = this->connectClient();
    EXPECT_EQ(this->ask(another, "f\n"), "7000000\n") << "a place freed is taken again";
    EXPECT_EQ(this->journal.clientsPresent(), rigctl::kMaxClients);
}

TYPED_TEST_P(RigctlListenerTest, ABurstOfClientsThatHangUpPushesOutNoneThatStays) {
    const auto stayer = this->connectClient();
    EXPECT_EQ(this->ask(stayer, "f\n"), "7000000\n");
    // They all wait to be taken in, their ends unread, when the loop next runs.
    for (std::size_t k = 0; k < 3 * rigctl::kMaxClients; ++k) {
        this->platform.close(this->platform.connectTo(this->platform.listener.port()));
    }
    EXPECT_EQ(this->ask(stayer, "f\n"), "7000000\n");
    this->runUntilClientsAre(1);
    EXPECT_EQ(this->journal.clientsPresent(), 1u);
}

TYPED_TEST_P(RigctlListenerTest, TheJournalNamesEachClientByItsOwnAddress) {
    const auto client = this->connectClient();
    const std::string peer = this->platform.endpointOf(client);
    EXPECT_EQ(this->ask(client, "F 1 T 0\n", "RPRT 0\n"), "RPRT -1\nRPRT 0\n");
    this->hangUp(client);
    this->runUntilClientsAre(0);
    EXPECT_EQ(this->journal.entries,
              (std::vector<std::string>{"taken " + peer, "refused " + peer + " [F 1] -1", "left " + peer}));
}

TYPED_TEST_P(RigctlListenerTest, AnOverlongLineLetsGoOfThatClientOnly) {
    const auto talker = this->connectClient();
    const auto neighbour = this->connectClient();
    const std::string overlong = std::string(rigctl::kMaxLineLength + 1, 'f') + "\n";

    this->sendAll(talker, overlong);
    EXPECT_EQ(this->readUntil(talker, "\n"), "RPRT -8\n");
    EXPECT_TRUE(this->closedByServer(talker));
    EXPECT_EQ(this->journal.clientsPresent(), 1u);
    EXPECT_EQ(this->ask(neighbour, "f\n"), "7000000\n");
}

TYPED_TEST_P(RigctlListenerTest, QuitAndHangingUpEndTheClient) {
    const auto quitter = this->connectClient();
    const auto leaver = this->connectClient();
    const auto stayer = this->connectClient();

    EXPECT_EQ(this->ask(quitter, "f q\n", "RPRT 0\n"), "7000000\nRPRT 0\n");
    EXPECT_TRUE(this->closedByServer(quitter));
    this->sendAll(leaver, "F 7074000\n");
    this->hangUp(leaver);
    EXPECT_EQ(this->ask(stayer, "x\n"), "RPRT -11\n");
    this->runUntilClientsAre(1);
    EXPECT_EQ(this->journal.clientsPresent(), 1u);
    EXPECT_EQ(this->ask(stayer, "f\n"), "7074000\n") << "what a client sent before it hung up is still done";
}

TYPED_TEST_P(RigctlListenerTest, APortInUseIsReportedWithTheSystemsReason) {
    const std::uint16_t port = this->platform.listener.port();
    const auto reason = this->platform.listenBeside(TypeParam::host(), port);
    ASSERT_TRUE(reason.has_value());
    const std::string where = "127.0.0.1:" + std::to_string(port) + ": ";
    EXPECT_EQ(reason->rfind(where, 0), 0u) << *reason;
    EXPECT_GT(reason->size(), where.size()) << "the system's reason follows";
}

REGISTER_TYPED_TEST_SUITE_P(RigctlListenerTest, ClientsShareOneRadio, ALineMayArriveInPieces,
                            AtTheCapANewcomerTakesThePlaceOfTheClientSilentLongest,
                            ABurstOfClientsThatHangUpPushesOutNoneThatStays,
                            TheJournalNamesEachClientByItsOwnAddress, AnOverlongLineLetsGoOfThatClientOnly,
                            QuitAndHangingUpEndTheClient, APortInUseIsReportedWithTheSystemsReason);

}  // namespace tovirel::testing_support
