#include "linux/rigctl_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_tuner_view.h"
#include "tuning/session.h"

extern char** environ;

namespace tovirel::posix {
namespace {

// Rounds of the loop a test waits for an answer before it gives up; each
// round waits at most kRoundMs for input.
constexpr int kRounds = 500;
constexpr int kRoundMs = 20;

class RigctlListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TunerState& state = session.state();
        state.ChanCode20 = 49;
        state.ChanCode40 = 33;
        state.ChanCode80 = 17;
        state.Band = kBand40;
        session.refresh({});
        ASSERT_EQ(listener.listen(std::string(rigctl::kLoopbackAddress), 0), std::nullopt);
        ASSERT_NE(listener.port(), 0);
    }

    void TearDown() override {
        for (int fd : clients) close(fd);
    }

    int connectClient() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(listener.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        clients.push_back(fd);
        loop.runOnce(kRoundMs);
        return fd;
    }

    // What the client has read once its text ends so, or once the server
    // closed it; `closed` says which.
    std::string readUntil(int fd, std::string_view ending, bool* closed = nullptr) {
        std::string text;
        for (int round = 0; round < kRounds; ++round) {
            loop.runOnce(kRoundMs);
            char buffer[4096];
            const ssize_t received = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received == 0) {
                if (closed != nullptr) *closed = true;
                return text;
            }
            if (received > 0) text.append(buffer, static_cast<std::size_t>(received));
            if (!ending.empty() && text.ends_with(ending)) break;
        }
        if (closed != nullptr) *closed = false;
        return text;
    }

    bool closedByServer(int fd) {
        bool closed = false;
        readUntil(fd, {}, &closed);
        return closed;
    }

    std::string ask(int fd, std::string_view request, std::string_view ending = "\n") {
        EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        return readUntil(fd, ending);
    }

    testing_support::RecordingSender sender;
    Session session{sender};
    rigctl::SessionRig rig{session};
    PollLoop loop;
    RigctlListener listener{rig, loop};
    std::vector<int> clients;
};

TEST_F(RigctlListenerTest, ClientsShareOneRadio) {
    const int first = connectClient();
    const int second = connectClient();
    EXPECT_EQ(listener.clientCount(), 2u);

    EXPECT_EQ(ask(first, "f\n"), "7000000\n");
    EXPECT_EQ(ask(second, "F 14074000.000000\r\n"), "RPRT 0\n");
    EXPECT_EQ(ask(first, "+f +m +v\n", "VFOA\nRPRT 0\n"),
              "get_freq:\nFrequency: 14074000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
              "get_vfo:\nVFO: VFOA\nRPRT 0\n");
    EXPECT_EQ(sender.words.back(), "000111111010100010101001") << "14.074 tunes the 14.06 channel";
}

TEST_F(RigctlListenerTest, ALineMayArriveInPieces) {
    const int client = connectClient();
    for (std::string_view piece : {"\\get_pow", "erstat \\chk"}) {
        send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
        loop.runOnce(kRoundMs);
        char byte = 0;
        EXPECT_EQ(recv(client, &byte, 1, MSG_DONTWAIT), -1) << "no answer before the line ends";
    }
    EXPECT_EQ(ask(client, "_vfo\n", "1\n0\n"), "1\n0\n");
}

TEST_F(RigctlListenerTest, TheSeventeenthClientIsTurnedAwayAndTheOthersStay) {
    std::vector<int> admitted;
    for (std::size_t k = 0; k < rigctl::kMaxClients; ++k) admitted.push_back(connectClient());
    const int extra = connectClient();

    EXPECT_TRUE(closedByServer(extra));
    EXPECT_EQ(listener.clientCount(), rigctl::kMaxClients);
    for (int client : admitted) EXPECT_EQ(ask(client, "t\n"), "0\n");

    ask(admitted.front(), "q\n");
    EXPECT_EQ(listener.clientCount(), rigctl::kMaxClients - 1);
    const int another = connectClient();
    EXPECT_EQ(ask(another, "f\n"), "7000000\n") << "a place freed is taken again";
}

TEST_F(RigctlListenerTest, AnOverlongLineLetsGoOfThatClientOnly) {
    const int talker = connectClient();
    const int neighbour = connectClient();
    const std::string overlong = std::string(rigctl::kMaxLineLength + 1, 'f') + "\n";

    bool closed = false;
    send(talker, overlong.data(), overlong.size(), MSG_NOSIGNAL);
    EXPECT_EQ(readUntil(talker, "\n", &closed), "RPRT -8\n");
    EXPECT_TRUE(closedByServer(talker));
    EXPECT_EQ(listener.clientCount(), 1u);
    EXPECT_EQ(ask(neighbour, "f\n"), "7000000\n");
}

TEST_F(RigctlListenerTest, QuitAndHangingUpEndTheClient) {
    const int quitter = connectClient();
    const int leaver = connectClient();
    const int stayer = connectClient();

    EXPECT_EQ(ask(quitter, "f q\n"), "7000000\n");
    EXPECT_TRUE(closedByServer(quitter));
    close(leaver);
    loop.runOnce(kRoundMs);
    EXPECT_EQ(listener.clientCount(), 1u);
    EXPECT_EQ(ask(stayer, "x\n"), "RPRT -11\n");
}

TEST_F(RigctlListenerTest, APortInUseIsReported) {
    PollLoop otherLoop;
    RigctlListener second(rig, otherLoop);
    const auto reason = second.listen(std::string(rigctl::kLoopbackAddress), listener.port());
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find("127.0.0.1:" + std::to_string(listener.port())), std::string::npos) << *reason;
}

TEST_F(RigctlListenerTest, ListensOnTheAddressTheUserNames) {
    struct Case {
        std::string address;
        bool listens;
    };
    const Case cases[] = {{"127.0.0.1", true}, {"127.0.0.2", true}, {"127.1.2.3", true},
                          {"localhost", false}, {"10.0.0.256", false}, {"", false}};
    for (const Case& c : cases) {
        PollLoop otherLoop;
        RigctlListener other(rig, otherLoop);
        const auto reason = other.listen(c.address, 0);
        EXPECT_EQ(!reason.has_value(), c.listens) << c.address << ": " << reason.value_or("listens");
        if (reason) {
            EXPECT_NE(reason->find(c.address + ":0"), std::string::npos) << *reason;
        }
    }
}

// Hamlib's own command-line client, as loggers link it: it opens with its
// probes (\chk_vfo, \dump_state, …) and prints its answers or errors.
class HamlibClientTest : public RigctlListenerTest {
protected:
    std::string runRigctl(const std::vector<std::string>& commands) {
        int output[2];
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
        std::vector<std::string> words = {"rigctl", "-m", "2", "-r", "127.0.0.1:" + std::to_string(listener.port())};
        words.insert(words.end(), commands.begin(), commands.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        const int spawned = posix_spawnp(&child, "rigctl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        EXPECT_EQ(spawned, 0) << "rigctl (Debian's libhamlib-utils) must be installed";

        std::string printed;
        fcntl(output[0], F_SETFL, O_NONBLOCK);
        for (int round = 0; spawned == 0 && round < kRounds; ++round) {
            loop.runOnce(kRoundMs);
            char buffer[4096];
            const ssize_t received = read(output[0], buffer, sizeof buffer);
            if (received == 0) break;
            if (received > 0) printed.append(buffer, static_cast<std::size_t>(received));
        }
        close(output[0]);
        int status = 0;
        if (spawned == 0) waitpid(child, &status, 0);
        return printed;
    }
};

TEST_F(HamlibClientTest, ReadsTheFrequencyAndMode) {
    EXPECT_EQ(runRigctl({"f", "m"}), "7000000\nLSB\n2400\n");
}

TEST_F(HamlibClientTest, TunesAChannelAndIsToldOfARefusal) {
    const std::string printed = runRigctl({"F", "7074000", "F", "10000000"});
    EXPECT_EQ(sender.words.back(), "000001000110100011001001") << printed;
    EXPECT_EQ(session.dialFrequencyHz(), 7'074'000);
    EXPECT_NE(printed.find("set_freq"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Invalid"), std::string::npos) << printed;
}

}  // namespace
}  // namespace tovirel::posix
