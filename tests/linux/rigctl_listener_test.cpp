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

#include "tests/support/rigctl_listener_cases.h"

extern char** environ;

namespace tovirel::testing_support {
namespace {

// Each round of the loop waits at most this long for input.
constexpr int kRoundMs = 20;

struct Posix {
    using Socket = int;

    explicit Posix(rigctl::Rig& served) : rig(served), listener(rig, loop) {}

    void runOnce() { loop.runOnce(kRoundMs); }

    static Socket connectTo(std::uint16_t port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    static bool sendAll(Socket fd, std::string_view text) {
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

    static Received receive(Socket fd, std::string& text) {
        char buffer[4096];
        const ssize_t received = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received == 0) return Received::Closed;
        if (received < 0) return Received::Nothing;
        text.append(buffer, static_cast<std::size_t>(received));
        return Received::Text;
    }

    static void close(Socket fd) { ::close(fd); }

    std::optional<std::string> listenBeside(const std::string& address, std::uint16_t port) {
        posix::PollLoop otherLoop;
        posix::RigctlListener other(rig, otherLoop);
        return other.listen(address, port);
    }

    rigctl::Rig& rig;
    posix::PollLoop loop;
    posix::RigctlListener listener;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, RigctlListenerTest, Posix);

class PosixRigctlListener : public RigctlListenerTest<Posix> {};

TEST_F(PosixRigctlListener, ListensOnTheAddressTheUserNames) {
    struct Case {
        std::string address;
        bool listens;
    };
    const Case cases[] = {{"127.0.0.1", true}, {"127.0.0.2", true}, {"127.1.2.3", true},
                          {"localhost", false}, {"10.0.0.256", false}, {"", false}};
    for (const Case& c : cases) {
        const auto reason = platform.listenBeside(c.address, 0);
        EXPECT_EQ(!reason.has_value(), c.listens) << c.address << ": " << reason.value_or("listens");
        if (reason) {
            EXPECT_NE(reason->find(c.address + ":0"), std::string::npos) << *reason;
        }
    }
}

// Hamlib's own command-line client, as loggers link it: it opens with its
// probes (\chk_vfo, \dump_state, …) and prints its answers or errors.
class HamlibClientTest : public PosixRigctlListener {
protected:
    std::string runRigctl(const std::vector<std::string>& commands) {
        int output[2];
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
        std::vector<std::string> words = {"rigctl", "-m", "2", "-r",
                                          "127.0.0.1:" + std::to_string(platform.listener.port())};
        words.insert(words.end(), commands.begin(), commands.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        const int spawned = posix_spawnp(&child, "rigctl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        EXPECT_EQ(spawned, 0) << "rigctl (Debian's libhamlib-utils) must be installed";

        std::string printed;
        fcntl(output[0], F_SETFL, O_NONBLOCK);
        for (int round = 0; spawned == 0 && round < kRounds; ++round) {
            platform.runOnce();
            char buffer[4096];
            const ssize_t received = read(output[0], buffer, sizeof buffer);
            if (received == 0) break;
            if (received > 0) printed.append(buffer, static_cast<std::size_t>(received));
        }
        ::close(output[0]);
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
}  // namespace tovirel::testing_support
