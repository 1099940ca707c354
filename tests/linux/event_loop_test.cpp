#include "linux/event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tovirel::posix {
namespace {

using namespace std::chrono_literals;

TEST(PollLoop, RunsTimersInTheOrderTheyFallDueAndNotCancelledOnes) {
    PollLoop loop;
    std::string ran;
    loop.runAfter(30ms, [&] { ran += "late "; });
    const auto cancelled = loop.runAfter(10ms, [&] { ran += "cancelled "; });
    loop.runAfter(20ms, [&] { ran += "middle "; });
    loop.runAfter(0ms, [&] { ran += "first "; });
    loop.cancel(cancelled);
    for (int turn = 0; turn < 10 && ran.size() < 18; ++turn) ASSERT_TRUE(loop.runOnce(-1));
    EXPECT_EQ(ran, "first middle late ");
}

// A timer that renews itself at once must leave room for the descriptors.
TEST(PollLoop, ATimerRenewedFromItsOwnCallbackWaitsForTheNextTurn) {
    PollLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    int ticks = 0;
    bool read = false;
    std::function<void()> renew = [&] {
        ++ticks;
        loop.runAfter(0ms, renew);
    };
    loop.runAfter(0ms, renew);
    loop.watch(fds[0], [&] { read = true; });
    ASSERT_TRUE(loop.runOnce(-1));
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(read);
    ::close(fds[0]);
    ::close(fds[1]);
}

// With nothing to read, poll must still wake for the timer, and not before it is due.
TEST(PollLoop, WakesForATimerWithNothingToRead) {
    PollLoop loop;
    bool due = false;
    loop.runAfter(20ms, [&] { due = true; });
    const auto started = std::chrono::steady_clock::now();
    while (!due) ASSERT_TRUE(loop.runOnce(-1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
}

}  // namespace
}  // namespace tovirel::posix
