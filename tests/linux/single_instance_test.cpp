#include "linux/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

#include "settings/instance_name.h"

namespace tovirel::posix {
namespace {

using namespace std::chrono_literals;
using Claim = InstanceLock::Claim;

// A settings path of each test's own: only its name matters, no file is made.
std::string freshSettingsPath() {
    static int counter = 0;
    return "/tmp/tovirel-lock-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "/tovirel.ini";
}

// A holder answering on a loop of its own thread, as the window's or the
// service's loop would.
class Holder {
public:
    Holder(const std::string& settingsPath, OwnerKind kind, std::string port,
           std::chrono::milliseconds peerLimit = InstanceAnswering::kPeerLimit)
        : lock(settingsPath) {
        claimed = lock.claim();
        OwnerAnswers answers{kind, [port] { return port; }, {}};
        if (kind == OwnerKind::Window) answers.comeToFront = [this] { ++raised; };
        answering.emplace(lock, loop, std::move(answers), peerLimit);
        thread = std::thread([this] {
            while (!stop) loop.runOnce(10);
        });
    }
    ~Holder() {
        stop = true;
        thread.join();
    }

    SocketInstanceLock lock;
    Claim claimed{};
    std::atomic<int> raised{0};

private:
    PollLoop loop;
    std::optional<InstanceAnswering> answering;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// The lock's name in the abstract namespace, for this user.
std::string lockName(const std::string& settingsPath) {
    return instanceName(settingsPath) + "-" + std::to_string(::getuid());
}

// A bare client on the holder's socket, as a stray program could be; -1 when none listens.
int connectRaw(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    ::close(fd);
    return -1;
}

// True once the holder has closed its end: the read sees the end of the
// stream, or a reset when the holder left part of what was sent unread.
bool closedWithin(int fd, int milliseconds) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, milliseconds) != 1) return false;
    char c = 0;
    const ssize_t got = ::recv(fd, &c, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN);
}

TEST(SocketInstanceLock, TheHolderSaysWhoItIsWhichPortItHoldsAndOnlyAWindowComesForward) {
    struct Case {
        OwnerKind kind;
        std::string port;
        int raisedAfterRaise;
    };
    const Case cases[] = {
        {OwnerKind::Window, "/dev/serial/by-id/usb-FTDI port0", 1},
        {OwnerKind::Serve, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        const std::string path = freshSettingsPath();
        Holder holder(path, c.kind, c.port);
        ASSERT_EQ(holder.claimed, Claim::Ours);

        SocketInstanceLock later(path);
        EXPECT_EQ(later.claim(), Claim::Held);
        const SettingsOwner expected{c.kind, ::getpid(), c.port};
        EXPECT_EQ(later.owner(), expected);
        EXPECT_EQ(holder.raised, 0) << "a question alone brings nothing forward";
        EXPECT_EQ(later.raiseOwner(), expected);
        EXPECT_EQ(holder.raised, c.raisedAfterRaise);
    }
}

TEST(SocketInstanceLock, TheNameIsFreeAgainOnceTheHolderEnds) {
    const std::string path = freshSettingsPath();
    SocketInstanceLock later(path);
    EXPECT_EQ(later.owner(), std::nullopt) << "nobody holds it";
    {
        Holder holder(path, OwnerKind::Serve, "");
        ASSERT_EQ(later.claim(), Claim::Held);
    }
    EXPECT_EQ(later.claim(), Claim::Ours);
    EXPECT_EQ(SocketInstanceLock(path).claim(), Claim::Held);
}

TEST(InstanceAnswering, APeerThatSaysNothingHoldsUpNobodyAndIsDroppedInTime) {
    const std::string path = freshSettingsPath();
    Holder holder(path, OwnerKind::Window, "/dev/ttyUSB0", 300ms);
    const int silent = connectRaw(lockName(path));
    const int chatty = connectRaw(lockName(path));
    ASSERT_GE(silent, 0);
    ASSERT_GE(chatty, 0);
    ASSERT_EQ(::send(chatty, "raise raise raise raise raise\n", 30, MSG_NOSIGNAL), 30);

    EXPECT_TRUE(SocketInstanceLock(path).raiseOwner()) << "answered beside the silent peer";
    EXPECT_EQ(holder.raised, 1) << "only the well-formed request";
    EXPECT_FALSE(closedWithin(silent, 0)) << "the silent peer was still waiting then";
    EXPECT_TRUE(closedWithin(chatty, 5000)) << "more than a request is dropped";
    EXPECT_TRUE(closedWithin(silent, 5000)) << "the silent peer is dropped after its time";
    ::close(silent);
    ::close(chatty);
}

TEST(InstanceAnswering, ARequestInPiecesIsAnsweredWhenWhole) {
    const std::string path = freshSettingsPath();
    Holder holder(path, OwnerKind::Serve, "/dev/ttyS0");
    const int peer = connectRaw(lockName(path));
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "wh", 2, MSG_NOSIGNAL), 2);
    EXPECT_FALSE(closedWithin(peer, 100));
    ASSERT_EQ(::send(peer, "o\n", 2, MSG_NOSIGNAL), 2);
    char answer[64] = {};
    pollfd wait{peer, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 5000), 1);
    EXPECT_EQ(std::string(answer, static_cast<std::size_t>(::recv(peer, answer, sizeof answer, 0))),
              "serve " + std::to_string(::getpid()) + " /dev/ttyS0\n");
    ::close(peer);
}

// Run as root only: the other user's side is a child that gives up root.
class AnotherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    }
    // Runs `job` in a child as nobody; its exit status.
    static int asNobody(const std::function<int()>& job) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
            ::_exit(job());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(AnotherUser, ANameAnotherUserHoldsIsNotBelieved) {
    const std::string path = freshSettingsPath();
    const std::string name = lockName(path);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) ::_exit(101);
        // Answers anyone as a window holding a port.
        if (::write(ready[1], "x", 1) != 1) ::_exit(102);
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            ::send(peer, "window 1 /dev/ttyUSB0\n", 22, MSG_NOSIGNAL);
            ::close(peer);
        }
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    SocketInstanceLock lock(path);
    EXPECT_EQ(lock.claim(), Claim::HeldByStranger);
    EXPECT_EQ(lock.owner(), std::nullopt);
    EXPECT_EQ(lock.raiseOwner(), std::nullopt);
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(AnotherUser, TheHolderAnswersOnlyItsOwnUser) {
    const std::string path = freshSettingsPath();
    Holder holder(path, OwnerKind::Window, "/dev/ttyUSB0");
    const int heard = asNobody([name = lockName(path)] {
        const int fd = connectRaw(name);
        if (fd < 0) return 2;
        ::send(fd, "raise\n", 6, MSG_NOSIGNAL);
        char answer[64];
        return ::recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0;
    });
    EXPECT_EQ(heard, 0) << "closed without a word";
    EXPECT_EQ(holder.raised, 0);
}

}  // namespace
}  // namespace tovirel::posix
