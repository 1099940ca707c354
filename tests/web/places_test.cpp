/*
 * Checks how a limited number of connection places is shared out, with a clock that moves only
 * when a test moves it. A connection enters with admit(), switches between waiting and being
 * answered with answering() and answered(), and goes with left(). Waiting connections can be
 * displaced by newcomers or run into the request deadline, whereas answered ones and streams
 * cannot. The tests cover the caps for the whole page, for one address and for streams, and the
 * deadline.
 */
#include "web/places.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovirel::web {
namespace {

using namespace std::chrono_literals;

class FakeClock final : public rigctl::ServiceClock {
public:
    TimePoint now() const override { return time; }
    TimePoint time{};
};

net::IpAddress host(std::uint8_t n) { return {net::IpAddress::Family::Ipv4, {10, 0, 0, n}}; }

class PlacesTest : public ::testing::Test {
protected:
    // Connections 1, 2, … a second apart, from hosts 1 to `hosts` in turn.
    void fill(std::size_t count, std::uint8_t hosts = 8) {
        // With 8 hosts, connection 1 comes from host 1, connection 8 from host 8 and connection 9
        // from host 1 again. The count must fit the caps, as nobody may be displaced here. A
        // failed ASSERT leaves fill() but not the test that called it.
        for (std::size_t k = 0; k < count; ++k) {
            clock.time += 1s;
            ASSERT_EQ(places.admit(next, host(static_cast<std::uint8_t>(1 + k % hosts))).displaced, std::nullopt);
            ++next;
        }
    }

    // Must be declared before places, which is built with it and goes on reading it as the tests
    // move the time.
    FakeClock clock;
    Places places{clock};
    ConnectionId next = 1;
};

TEST_F(PlacesTest, AtTheCapANewcomerTakesThePlaceOfTheConnectionWaitingLongestForItsRequest) {
    fill(kPlaces);
    places.answering(1, false);
    places.answering(3, true);
    clock.time += 1s;
    // Host 9 has no connection yet, so the cap for the whole page decides and not the one per
    // address. Numbers from 100 up must lie beyond those fill() gave out.
    const Places::Admission first = places.admit(100, host(9));
    EXPECT_TRUE(first.taken);
    EXPECT_EQ(first.displaced, 2u) << "1 is being answered and 3 is a stream: 2 has waited longest";
    EXPECT_EQ(places.held(), kPlaces);
    EXPECT_EQ(places.admit(101, host(9)).displaced, 4u) << "a displaced connection is not picked twice";
    // The wait starts anew with the answer, so 1 is now the most recent of the waiting connections
    // and 5 is the oldest.
    places.answered(1);
    EXPECT_EQ(places.admit(102, host(9)).displaced, 5u) << "1 waits again, but from its answer on";
}

TEST_F(PlacesTest, WithNoneWaitingANewcomerIsRefusedAtOnce) {
    fill(kPlaces);
    for (ConnectionId connection = 1; connection <= kPlaces; ++connection) {
        // The first kStreamPlaces become streams and the others ordinary requests, so that nobody
        // is left waiting.
        places.answering(connection, connection <= kStreamPlaces);
    }
    const Places::Admission refused = places.admit(100, host(9));
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(refused.displaced, std::nullopt);
    EXPECT_EQ(places.held(), kPlaces) << "a refused newcomer holds nothing";
    places.left(7);
    EXPECT_EQ(places.admit(100, host(9)).taken, true) << "a place left is free at once";
}

TEST_F(PlacesTest, AnAddressAtItsCapGivesUpItsOwnConnectionWaitingLongest) {
    fill(1, 1);  // 1 from host 1, the oldest of all
    // Host 2 gets connections 2 to kPlacesPerAddress + 1 and is then exactly at its cap.
    for (std::size_t k = 0; k < kPlacesPerAddress; ++k) {
        clock.time += 1s;
        places.admit(next++, host(2));
    }
    places.answering(2, false);
    const Places::Admission admission = places.admit(100, host(2));
    EXPECT_TRUE(admission.taken);
    EXPECT_EQ(admission.displaced, 3u) << "host 2's longest waiting, not host 1's older one";
    // 3 was displaced and 2 is being answered already. With 4 onwards and 100 answered too, host 2
    // has nothing to give up.
    for (ConnectionId connection = 4; connection <= kPlacesPerAddress + 1; ++connection) places.answering(connection, false);
    places.answering(100, false);
    EXPECT_FALSE(places.admit(101, host(2)).taken) << "none of host 2's waits, though the page has room";
    EXPECT_TRUE(places.admit(102, host(3)).taken);
}

TEST_F(PlacesTest, AConnectionBeingClosedHoldsNoPlaceOfItsAddress) {
    for (ConnectionId connection = 1; connection <= kPlacesPerAddress; ++connection) {
        clock.time += 1s;
        places.admit(connection, host(1));
        places.answering(connection, false);
    }
    places.answered(1);
    // A wait of exactly the deadline is already overdue. left(1) is not called, so the place must
    // come free from takeOverdue() alone.
    clock.time += kRequestDeadline;
    ASSERT_EQ(places.takeOverdue(), std::vector<ConnectionId>{1});
    const Places::Admission admission = places.admit(100, host(1));
    EXPECT_TRUE(admission.taken) << "1 is closing: its address has a place, though the platform has not closed it yet";
    EXPECT_EQ(admission.displaced, std::nullopt);
}

TEST_F(PlacesTest, TheDeadlineRunsFromTheArrivalAndFromTheLastAnswer) {
    EXPECT_EQ(places.timeToNextDeadline(), std::nullopt);
    places.admit(1, host(1));
    clock.time += 1s;
    places.admit(2, host(1));
    // The clock now stands 100 ms before the deadline of connection 1, which arrived at time zero.
    // Connection 2 came a second later and has 1.1 s left, so the nearer deadline is reported.
    clock.time += kRequestDeadline - 1s - 100ms;
    EXPECT_EQ(places.timeToNextDeadline(), 100ms);
    EXPECT_TRUE(places.takeOverdue().empty());
    clock.time += 100ms;
    EXPECT_EQ(places.takeOverdue(), std::vector<ConnectionId>{1});
    EXPECT_TRUE(places.takeOverdue().empty()) << "told once";
    EXPECT_EQ(places.held(), 1u) << "an overdue connection's place counts no more";
    places.answering(2, false);
    EXPECT_EQ(places.timeToNextDeadline(), std::nullopt) << "a request read whole meets no deadline";
    // The minute spent answering must not count: the deadline runs from answered(), so one second
    // is left after kRequestDeadline - 1s.
    clock.time += 1min;
    places.answered(2);
    clock.time += kRequestDeadline - 1s;
    EXPECT_EQ(places.timeToNextDeadline(), 1s);
    clock.time += 1s;
    EXPECT_EQ(places.takeOverdue(), std::vector<ConnectionId>{2});
    places.answered(2);
    EXPECT_EQ(places.timeToNextDeadline(), std::nullopt) << "an answer that ends a closing one revives nothing";
}

TEST_F(PlacesTest, StreamsLeaveRoomForRequests) {
    for (ConnectionId connection = 1; connection <= kStreamPlacesPerAddress; ++connection) {
        ASSERT_TRUE(places.roomForStream(host(1)));
        places.admit(connection, host(1));
        places.answering(connection, true);
    }
    EXPECT_FALSE(places.roomForStream(host(1)));
    EXPECT_TRUE(places.roomForStream(host(2)));
    places.left(1);
    EXPECT_TRUE(places.roomForStream(host(1))) << "a stream that ends frees its place";
    // Fills host 1's stream places again before the page's total is tested.
    places.admit(1, host(1));
    places.answering(1, true);
    // Spreads streams over hosts 2 to 21: 100 goes to host 2, 101 to host 3 and 120 to host 2
    // again. The bound of 200 ends the loop if room never runs out.
    for (ConnectionId connection = 100; places.roomForStream(host(2)) && connection < 200; ++connection) {
        places.admit(connection, host(static_cast<std::uint8_t>(2 + connection % 20)));
        places.answering(connection, true);
    }
    // Host 99 has no streams of its own, so a refusal can only come from the total.
    EXPECT_FALSE(places.roomForStream(host(99)));
    EXPECT_EQ(places.held(), kStreamPlaces);
    places.answered(100);
    EXPECT_TRUE(places.roomForStream(host(99))) << "a stream ended by the server, its connection kept";
}

}  // namespace
}  // namespace tovirel::web
