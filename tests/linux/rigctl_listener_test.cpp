#include "linux/rigctl_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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

// The client's own address and port, as inet_ntop writes it.
std::string endpointText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text);
        return "[" + std::string(text) + "]:" + std::to_string(ntohs(ipv6.sin6_port));
    }
    const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(ipv4.sin_port));
}

// The service on the IPv4 loopback, or on both loopbacks by the name
// localhost, its clients then coming over IPv6.
template <bool kLocalhost>
struct Posix {
    using Socket = int;

    explicit Posix(rigctl::Rig& served) : rig(served), listener(rig, loop) {}

    static net::ListenHost host() {
        return kLocalhost ? rigctl::serviceSettingFrom("localhost:4532").host : net::ListenHost{};
    }

    void runOnce() { loop.runOnce(kRoundMs); }

    static Socket connectTo(std::uint16_t port) {
        sockaddr_storage address{};
        socklen_t length = 0;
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
        const int fd = socket(address.ss_family, SOCK_STREAM, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
        return fd;
    }

    static std::string endpointOf(Socket fd) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return endpointText(address);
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

    std::optional<std::string> listenBeside(const net::ListenHost& host, std::uint16_t port) {
        posix::PollLoop otherLoop;
        posix::RigctlListener other(rig, otherLoop);
        return other.listen(host, port);
    }

    rigctl::Rig& rig;
    posix::PollLoop loop;
    posix::RigctlListener listener;
};

using Hosts = ::testing::Types<Posix<false>, Posix<true>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, RigctlListenerTest, Hosts);

class PosixRigctlListener : public RigctlListenerTest<Posix<false>> {};

TEST_F(PosixRigctlListener, ListensOnTheAddressTheUserNames) {
    struct Case {
        std::string setting;
        bool listens;
    };
    const Case cases[] = {{"127.0.0.1:1", true},       {"127.0.0.2:1", true}, {"127.1.2.3:1", true},
                          {"localhost:1", true},       {"[::1]:1", true},     {"[::]:1", true},
                          {"0.0.0.0:1", true},         {"192.0.2.1:1", false}, {"[2001:db8::1]:1", false}};
    for (const Case& c : cases) {
        const net::ListenHost host = rigctl::serviceSettingFrom(c.setting).host;
        const auto reason = platform.listenBeside(host, 0);
        EXPECT_EQ(!reason.has_value(), c.listens) << c.setting << ": " << reason.value_or("listens");
        if (reason) {
            EXPECT_EQ(reason->rfind(host.text() + ":0: ", 0), 0u) << *reason;
        }
    }
}

// The server's side of a connected client.
int serverSideOf(int client) {
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t length = sizeof local;
    getsockname(client, reinterpret_cast<sockaddr*>(&local), &length);
    length = sizeof remote;
    getpeername(client, reinterpret_cast<sockaddr*>(&remote), &length);
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_storage peer{};
        length = sizeof peer;
        if (fd == client || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        if (endpointText(peer) != endpointText(local)) continue;
        sockaddr_storage own{};
        length = sizeof own;
        getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length);
        if (endpointText(own) == endpointText(remote)) return fd;
    }
    return -1;
}

int socketOption(int fd, int level, int name) {
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(fd, level, name, &value, &length);
    return value;
}

TEST_F(PosixRigctlListener, EveryClientIsKeptAliveByTcp) {
    const int client = connectClient();
    EXPECT_EQ(ask(client, "t\n"), "0\n");
    const int server = serverSideOf(client);
    ASSERT_GE(server, 0);
    EXPECT_EQ(socketOption(server, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(socketOption(server, IPPROTO_TCP, TCP_KEEPIDLE), 60);
    EXPECT_EQ(socketOption(server, IPPROTO_TCP, TCP_KEEPINTVL), 10);
    EXPECT_EQ(socketOption(server, IPPROTO_TCP, TCP_KEEPCNT), 3);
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
