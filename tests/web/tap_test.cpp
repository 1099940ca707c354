#include "web/tap.h"

#include <gtest/gtest.h>

#include "tests/web/fake_station.h"

namespace tovirel::web {
namespace {

using testing_support::FakeStation;

TEST(TapForm, OneFieldOfDigitsAndNothingElse) {
    struct Case {
        std::string_view body;
        std::optional<Tap> tap;
    };
    const Case cases[] = {
        {"band=14", Tap{Tap::Kind::Band, kBand20, 0, false}},
        {"band=3", Tap{Tap::Kind::Band, kBand80, 0, false}},
        {"hz=14180000", Tap{Tap::Kind::Frequency, 0, 14'180'000, false}},
        {"power=0", Tap{Tap::Kind::Power, 0, 0, false}},
        {"power=1", Tap{Tap::Kind::Power, 0, 0, true}},
        {"band=10", std::nullopt},
        {"power=2", std::nullopt},
        {"hz=1234567890", std::nullopt},
        {"hz=", std::nullopt},
        {"hz=-7000000", std::nullopt},
        {"hz=7%30", std::nullopt},
        {"hz=7000000&band=7", std::nullopt},
        {"HZ=7000000", std::nullopt},
        {"hz", std::nullopt},
        {"", std::nullopt},
        {"=7", std::nullopt},
        {std::string_view("hz=7\0", 5), std::nullopt},
        {"hz=000000000000000000000000000000000000007000000", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(tapFrom(c.body), c.tap) << c.body;
}

TEST(TapForm, ABandComesBackOnItsLastChannelAChannelOnItsCentre) {
    FakeStation station;
    EXPECT_EQ(applyTap(station.session, {Tap::Kind::Band, kBand20, 0, false}), TapOutcome::Sent);
    EXPECT_EQ(station.session.displayText(), "14.100000");
    EXPECT_EQ(applyTap(station.session, {Tap::Kind::Frequency, 0, 14'180'000, false}), TapOutcome::Sent);
    EXPECT_EQ(station.session.displayText(), "14.180000");
    EXPECT_EQ(station.sender.words.back(), "000101000110100010101001");
    EXPECT_EQ(applyTap(station.session, {Tap::Kind::Frequency, 0, 10'100'000, false}), TapOutcome::NotAChannel);
    EXPECT_EQ(applyTap(station.session, {Tap::Kind::Power, 0, 0, false}), TapOutcome::Sent);
    EXPECT_FALSE(station.session.poweredOn());
}

TEST(TapForm, WithoutAPortOrWhenTheWordFailsNothingChanges) {
    for (const bool portOpen : {false, true}) {
        FakeStation station;
        station.sender.portOpen = portOpen;
        station.sender.reachesBoard = false;
        const std::size_t sent = station.sender.words.size();
        EXPECT_EQ(applyTap(station.session, {Tap::Kind::Frequency, 0, 14'180'000, false}), TapOutcome::NotSent);
        EXPECT_EQ(applyTap(station.session, {Tap::Kind::Band, kBand80, 0, false}), TapOutcome::NotSent);
        EXPECT_EQ(applyTap(station.session, {Tap::Kind::Power, 0, 0, false}), TapOutcome::NotSent);
        EXPECT_EQ(station.session.displayText(), " 7.160000");
        EXPECT_EQ(station.session.bandOnShow(), kBand40);
        EXPECT_TRUE(station.session.poweredOn());
        EXPECT_EQ(station.sender.words.size() > sent, portOpen) << "a word is tried only on an open port";
    }
}

}  // namespace
}  // namespace tovirel::web
