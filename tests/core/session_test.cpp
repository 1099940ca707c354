#include "tuning/session.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "tests/support/fake_controls.h"
#include "tests/support/fake_settings.h"
#include "tests/support/fake_tuner_view.h"
#include "tests/support/first_start_radio.h"
#include "tests/support/recording_port.h"
#include "ui/tuner.h"
#include "ui/main_window.h"

namespace tovirel {
namespace {

using testing_support::FakeClipboard;
using testing_support::FakeTunerView;
using testing_support::firstStartState;
using testing_support::RecordingSender;

class SessionTest : public ::testing::Test {
protected:
    // The first start's state, refreshed by the window.
    void startOn40mChannel1() {
        session.state() = firstStartState();
        tuner.refresh();
    }

    FakeTunerView view;
    FakeClipboard clipboard;
    RecordingSender sender;
    Session session{sender};
    ui::Tuner tuner{view, clipboard, session};
};

TEST_F(SessionTest, AFrequencySelectsTheChannelWhoseSegmentHoldsIt) {
    struct Case {
        std::int64_t hz;
        const char* display;  // nullptr: refused
        const char* word;
    };
    const Case cases[] = {
        {3'419'999, nullptr, nullptr},
        {3'420'000, " 3.440000", "000000011010100011101001"},
        {3'459'999, " 3.440000", "000000011010100011101001"},
        {3'460'000, " 3.480000", "000000111010100011101001"},
        {3'819'999, " 3.800000", "000000111110100011101001"},
        {3'820'000, nullptr, nullptr},
        {6'979'999, nullptr, nullptr},
        {6'980'000, " 7.000000", "000001111010100011001001"},
        {7'074'000, " 7.080000", "000001000110100011001001"},
        {7'379'999, " 7.360000", "000000001110100011001001"},
        {10'000'000, nullptr, nullptr},
        {14'000'000, "14.020000", "000101111010100010101001"},
        {14'399'999, "14.380000", "000111100110100010101001"},
        {14'400'000, nullptr, nullptr},
        {0, nullptr, nullptr},
        {-7'000'000, nullptr, nullptr},
    };
    startOn40mChannel1();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        session.selectBand(kBand40);
        session.selectChannel(5);
        const std::size_t sentBefore = sender.words.size();

        const bool accepted = session.tuneTo(c.hz) != Session::Tuning::NotAChannel;

        ASSERT_EQ(accepted, c.display != nullptr);
        if (!accepted) {
            EXPECT_EQ(sender.words.size(), sentBefore) << "nothing is sent for a refused frequency";
            EXPECT_EQ(session.dialFrequencyHz(), 7'160'000);
            EXPECT_EQ(view.display, " 7.160000");
            continue;
        }
        EXPECT_EQ(sender.words.size(), sentBefore + 1);
        EXPECT_EQ(sender.words.back(), c.word);
        EXPECT_EQ(view.display, c.display);
        EXPECT_EQ(session.dialFrequencyHz(), c.hz) << "the dial reads back what was asked";
    }
}

TEST_F(SessionTest, TheDialStaysUntilTheWindowChangesTheChannel) {
    startOn40mChannel1();
    struct Step {
        const char* what;
        std::function<void()> action;
        std::int64_t dial;
    };
    const Step steps[] = {
        {"a client tunes 7.074", [&] { session.tuneTo(7'074'000); }, 7'074'000},
        {"OK refreshes", [&] { tuner.refresh(); }, 7'074'000},
        {"power off and on", [&] { session.setPower(false);
             session.setPower(true); }, 7'074'000},
        {"the same channel's button", [&] { tuner.channelButtonClick(3); }, 7'080'000},
        {"a client tunes 7.0755", [&] { session.tuneTo(7'075'500); }, 7'075'500},
        {"the band's own button", [&] { tuner.bandButtonClick(kBand40); }, 7'080'000},
        {"a client moves to 20 m", [&] { session.tuneTo(14'074'000); }, 14'074'000},
        {"another channel's button", [&] { tuner.channelButtonClick(1); }, 14'020'000},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(session.dialFrequencyHz(), step.dial) << step.what;
    }
}

// A band comes back on the channel it was left on, or on its first before
// it had one; a number that is no band has none.
TEST_F(SessionTest, ABandComesBackOnItsLastChannelElseItsFirst) {
    struct Case {
        BandNumber band;
        bool channelsStored;
        std::optional<std::int64_t> hz;
    };
    const Case cases[] = {
        {kBand80, true, 3'520'000},  {kBand40, true, 7'360'000},  {kBand20, true, 14'180'000},
        {kBand80, false, 3'440'000}, {kBand40, false, 7'000'000}, {kBand20, false, 14'020'000},
        {0, true, std::nullopt},     {1, true, std::nullopt},     {15, true, std::nullopt},
        {-3, true, std::nullopt},    {0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.band << (c.channelsStored ? ", channels stored" : ", none stored"));
        session.state() = TunerState{};
        if (c.channelsStored) {
            session.state().ChanCode80 = 0x13;
            session.state().ChanCode40 = 0x2A;
            session.state().ChanCode20 = 0x35;
        }
        EXPECT_EQ(session.bandReturnHz(c.band), c.hz);
    }
}

TEST_F(SessionTest, NoChannelOnShowHasNoDialFrequency) {
    session.state().Band = kBand20;
    tuner.refresh();
    EXPECT_EQ(session.dialFrequencyHz(), std::nullopt);
}

TEST_F(SessionTest, PowerSetLikeTheButtonAndReadFromTheWordsBit) {
    startOn40mChannel1();
    struct Step {
        const char* what;
        std::function<void()> action;
        std::string_view caption;
        bool powered;
        char sentBit;
    };
    const Step steps[] = {
        {"set off", [&] { session.setPower(false); }, powerOnCaption(), false, '0'},
        {"set off again", [&] { session.setPower(false); }, powerOnCaption(), false, '0'},
        {"a channel switches the synthesizer on, not the caption", [&] { tuner.channelButtonClick(2); },
         powerOnCaption(), true, '1'},
        {"the button follows its caption", [&] { tuner.powerButtonClick(); }, powerOffCaption(), true, '1'},
        {"the button again", [&] { tuner.powerButtonClick(); }, powerOnCaption(), false, '0'},
        {"set on", [&] { session.setPower(true); }, powerOffCaption(), true, '1'},
        {"a client's tune", [&] { session.tuneTo(3'500'000); }, powerOffCaption(), true, '1'},
    };
    for (const Step& step : steps) {
        step.action();
        SCOPED_TRACE(step.what);
        EXPECT_EQ(view.power, step.caption);
        EXPECT_EQ(session.powerCaption(), step.caption);
        EXPECT_EQ(session.poweredOn(), step.powered);
        ASSERT_EQ(sender.words.back().size(), 24u);
        EXPECT_EQ(sender.words.back()[16], step.sentBit);
    }
}

TEST_F(SessionTest, AWordWithoutItsPowerBitReportsTheButtonsState) {
    session.state().Band = kBand20;
    tuner.refresh();
    EXPECT_TRUE(session.poweredOn());
    session.setPower(false);
    EXPECT_FALSE(session.poweredOn());
}

TEST_F(SessionTest, ModeFollowsTheBandUntilAClientChoosesOne) {
    startOn40mChannel1();
    EXPECT_EQ(session.mode().name, "LSB");
    EXPECT_EQ(session.mode().passbandHz, kDefaultPassbandHz);
    session.tuneTo(14'074'000);
    EXPECT_EQ(session.mode().name, "USB");
    session.tuneTo(9'999'999);
    session.tuneTo(3'573'000);
    EXPECT_EQ(session.mode().name, "LSB");

    session.setMode("PKTUSB", 3000);
    session.tuneTo(7'074'000);
    tuner.bandButtonClick(kBand80);
    EXPECT_EQ(session.mode().name, "PKTUSB");
    EXPECT_EQ(session.mode().passbandHz, 3000);
}

TEST_F(SessionTest, EveryObserverHearsOfAChange) {
    struct CountingObserver : SessionObserver {
        int displays = 0;
        int powers = 0;
        void sessionChanged(const Session&, const SessionChange& change) override {
            displays += change.displayText;
            powers += change.powerCaption;
        }
    } second;
    session.addObserver(second);
    startOn40mChannel1();
    session.tuneTo(7'100'000);
    session.setPower(false);
    EXPECT_EQ(second.displays, 2);
    EXPECT_EQ(second.powers, 1);
    EXPECT_EQ(view.power, powerOnCaption());

    session.removeObserver(second);
    session.setPower(true);
    EXPECT_EQ(second.powers, 1);
}

// Hamlib clients take an error to mean that nothing changed: a refused set
// must leave what every client reads as it was, and the window too.
TEST_F(SessionTest, AClientsSetThatReachesNoBoardChangesNothing) {
    struct Case {
        const char* what;
        bool portOpen;  // false: refused before anything is sent
        std::function<bool()> set;
    };
    const Case cases[] = {
        {"a tune with no port open", false, [&] { return session.tuneTo(14'074'000) == Session::Tuning::Sent; }},
        {"a tune whose word fails", true, [&] { return session.tuneTo(14'074'000) == Session::Tuning::Sent; }},
        {"power off with no port open", false, [&] { return session.setPower(false); }},
        {"power off whose word fails", true, [&] { return session.setPower(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOn40mChannel1();
        sender.portOpen = true;
        sender.reachesBoard = true;
        ASSERT_EQ(session.tuneTo(7'074'000), Session::Tuning::Sent);
        const TunerState before = session.state();
        const std::string display = view.display;
        const std::size_t sent = sender.words.size();
        sender.portOpen = c.portOpen;
        sender.reachesBoard = false;

        EXPECT_FALSE(c.set());

        EXPECT_EQ(sender.words.size(), sent + (c.portOpen ? 1 : 0)) << "sent at most once, never again to undo";
        EXPECT_EQ(session.dialFrequencyHz(), 7'074'000);
        EXPECT_EQ(session.bandOnShow(), kBand40);
        EXPECT_EQ(session.state().CurWord, before.CurWord);
        EXPECT_EQ(session.state().ChanCode20, before.ChanCode20);
        EXPECT_TRUE(session.poweredOn());
        EXPECT_EQ(session.powerCaption(), powerOffCaption());
        EXPECT_EQ(view.display, display) << "the window shows the state as it is again";
        EXPECT_EQ(view.power, powerOffCaption());
        EXPECT_EQ(view.channelCaptions[1], "7.00");
        EXPECT_FALSE(view.bandEnabled.at(kBand40));
        EXPECT_TRUE(view.bandEnabled.at(kBand20));
    }
}

// The window's own buttons keep the original program's way: the state
// changes whether or not the word reaches a board.
TEST_F(SessionTest, TheWindowsOwnClicksChangeTheStateWithNoPortOpen) {
    startOn40mChannel1();
    sender.portOpen = false;
    sender.reachesBoard = false;
    tuner.bandButtonClick(kBand20);
    tuner.channelButtonClick(5);
    tuner.powerButtonClick();
    EXPECT_EQ(view.display, "14.180000");
    EXPECT_EQ(session.powerCaption(), powerOnCaption());
    EXPECT_EQ(sender.words.size(), 4u);
}

// The window as a whole: a change made elsewhere redraws it but leaves the
// user's clipboard alone.
class WindowAndNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.windowShown();
        log.clear();
    }

    std::vector<std::string> log;
    testing_support::FakeControls controls;
    testing_support::FakeDialogs dialogs;
    FakeClipboard clipboard;
    testing_support::RecordingPort port{log};
    testing_support::MemorySettingsStore store;
    station::Station station{port, store, {}};
    ui::MainWindow window{{controls, dialogs, clipboard, {}}, station};
};

TEST_F(WindowAndNetworkTest, ATuneElsewhereRedrawsTheWindowButNotTheClipboard) {
    using enum ui::ControlId;
    clipboard.text = "the user's own text";

    ASSERT_EQ(station.session().tuneTo(14'100'000), Session::Tuning::Sent);

    EXPECT_EQ(controls[FrequencyDisplay].text, "14.100000");
    EXPECT_EQ(controls[ChannelButton1].text, "14.02");
    EXPECT_EQ(controls[ChannelButton10].text, "14.38");
    EXPECT_FALSE(controls[ChannelButton3].enabled);
    EXPECT_TRUE(controls[ChannelButton1].enabled);
    EXPECT_FALSE(controls[Band20Button].enabled);
    EXPECT_TRUE(controls[Band40Button].enabled && controls[Band80Button].enabled);
    EXPECT_EQ(clipboard.text, "the user's own text");
    EXPECT_EQ(std::count(log.begin(), log.end(), "RTS-"), 1) << "one word sent";

    window.clicked(ChannelButton4);
    EXPECT_EQ(clipboard.text, "14.140000") << "the window's own actions still fill it";
}

TEST_F(WindowAndNetworkTest, PowerSetElsewhereTurnsTheCaption) {
    using enum ui::ControlId;
    station.session().setPower(false);
    EXPECT_EQ(controls[PowerButton].text, powerOnCaption());
    window.clicked(PowerButton);
    EXPECT_EQ(controls[PowerButton].text, powerOffCaption());
    EXPECT_TRUE(station.session().poweredOn());
}

TEST_F(WindowAndNetworkTest, ATuneElsewhereUsesTheChoicesTheWindowLastTook) {
    using enum ui::ControlId;
    window.clicked(SetupButton);
    controls.setSelectedIndex(CrystalBox, 1);
    controls.setSelectedIndex(SeparatorGroup, 1);
    window.clicked(OkButton);
    window.clicked(SetupButton);
    controls.setSelectedIndex(CrystalBox, 0);  // chosen, not yet taken
    controls.setSelectedIndex(SeparatorGroup, 0);

    station.session().tuneTo(14'220'000);

    EXPECT_EQ(controls[FrequencyDisplay].text, "14,220000");
    EXPECT_EQ(station.session().state().CurWord, "000111000110100010101011");
}

}  // namespace
}  // namespace tovirel
