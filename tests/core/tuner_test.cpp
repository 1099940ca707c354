#include "ui/tuner.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"

#include <stdexcept>

#include "tests/support/fake_tuner_view.h"
#include "tests/support/first_start_radio.h"

namespace tovirel {
namespace {

using testing_support::FakeClipboard;
using testing_support::FakeTunerView;
using testing_support::firstStartState;
using testing_support::RecordingSender;

class TunerTest : public ::testing::Test {
protected:
    // The state the settings file gives on a first start.
    void loadDefaults() {
        session.state() = firstStartState();
    }

    FakeTunerView view;
    FakeClipboard clipboard;
    RecordingSender sender;
    Session session{sender};
    ui::Tuner tuner{view, clipboard, session};
};

TEST_F(TunerTest, FirstRefreshWithDefaultsShows40mChannel1) {
    loadDefaults();
    tuner.refresh();

    EXPECT_EQ(view.display, " 7.000000");
    EXPECT_EQ(clipboard.text, " 7.000000");
    const std::array<std::string, 11> captions{"", "7.00", "7.04", "7.08", "7.12", "7.16",
                                               "7.20", "7.24", "7.28", "7.32", "7.36"};
    EXPECT_EQ(view.channelCaptions, captions);
    EXPECT_EQ(view.disabledChannels(), std::vector<int>{1});
    EXPECT_EQ(view.disabledBands(), std::vector<BandNumber>{kBand40});
    EXPECT_EQ(sender.words, std::vector<std::string>{"000001111010100011001001"});
}

TEST_F(TunerTest, EachBandKeepsItsOwnChannel) {
    loadDefaults();
    tuner.refresh();
    tuner.channelButtonClick(5);
    tuner.bandButtonClick(kBand20);
    EXPECT_EQ(view.display, "14.020000");
    EXPECT_EQ(view.disabledBands(), std::vector<BandNumber>{kBand20});
    EXPECT_EQ(view.channelCaptions[1], "14.02");
    tuner.bandButtonClick(kBand40);

    EXPECT_EQ(view.display, " 7.160000");
    EXPECT_EQ(clipboard.text, " 7.160000");
    EXPECT_EQ(view.disabledChannels(), std::vector<int>{5});
    EXPECT_EQ(session.state().ChanCode40, 0x25);
    EXPECT_EQ(session.state().ChanCode20, 0x31);
    EXPECT_EQ(sender.words.back(), "000001100110100011001001");
}

TEST_F(TunerTest, ChannelButtonsWriteTheBandTaggedCode) {
    loadDefaults();
    struct Case {
        BandNumber band;
        int channel;
        ChannelCode TunerState::*field;
        ChannelCode code;
        const char* display;
    };
    const Case cases[] = {
        {kBand80, 10, &TunerState::ChanCode80, 0x1A, " 3.800000"},
        {kBand40, 1, &TunerState::ChanCode40, 0x21, " 7.000000"},
        {kBand20, 7, &TunerState::ChanCode20, 0x37, "14.260000"},
    };
    for (const Case& c : cases) {
        tuner.bandButtonClick(c.band);
        tuner.channelButtonClick(c.channel);
        EXPECT_EQ(session.state().*c.field, c.code);
        EXPECT_EQ(view.display, c.display);
        EXPECT_EQ(view.disabledChannels(), std::vector<int>{c.channel});
    }
}

TEST_F(TunerTest, ChannelButtonWithNoBandOnShowChangesNoCode) {
    loadDefaults();
    tuner.refresh();
    session.state().Band = 20;
    const FakeTunerView before = view;
    const TunerState stateBefore = session.state();
    view.crystal = "8000";

    tuner.channelButtonClick(3);

    EXPECT_EQ(session.state().ChanCode40, stateBefore.ChanCode40);
    EXPECT_EQ(view.channelCaptions, before.channelCaptions);
    EXPECT_EQ(view.channelEnabled, before.channelEnabled);
    EXPECT_EQ(view.bandEnabled, before.bandEnabled);
    EXPECT_EQ(view.display, " 7.000000");
    EXPECT_EQ(sender.words.back(), "000001111010100011001011");
}

TEST_F(TunerTest, BandWithoutAnyChannelShowsOnlyTheSeparator) {
    session.state().Band = kBand20;
    tuner.refresh();

    EXPECT_EQ(view.display, ".");
    EXPECT_EQ(sender.words, std::vector<std::string>{"0"});
    EXPECT_TRUE(view.disabledChannels().empty());
    EXPECT_EQ(view.channelCaptions[1], "14.02");
    EXPECT_EQ(view.channelCaptions[10], "14.38");
}

TEST_F(TunerTest, WordGrowsByOneCharacterPerRefreshWithNoBandUpTo23) {
    session.state().Band = 20;
    for (int refresh = 1; refresh <= 30; ++refresh) {
        tuner.refresh();
        EXPECT_EQ(sender.words.back().size(), static_cast<std::size_t>(std::min(refresh, 23)));
    }
    EXPECT_EQ(view.channelCaptions[1], "1");
    EXPECT_EQ(view.channelCaptions[10], "0");
}

TEST_F(TunerTest, SeparatorAndCrystalAreReadAtEachRefresh) {
    loadDefaults();
    session.state().ChanCode20 = 0x36;
    view.separator = 1;
    view.crystal = "8000";
    tuner.bandButtonClick(kBand20);
    EXPECT_EQ(view.display, "14,220000");
    EXPECT_EQ(clipboard.text, "14,220000");
    EXPECT_EQ(sender.words.back(), "000111000110100010101011");

    view.crystal = "7200";
    tuner.channelButtonClick(1);
    EXPECT_EQ(sender.words.back(), "000101111010100010101001");
}

TEST_F(TunerTest, PowerButtonFollowsItsCaptionNotTheWord) {
    loadDefaults();
    tuner.bandButtonClick(kBand20);
    const std::string on = "000101111010100010101001";
    const std::string off = "000101111010100000101001";

    tuner.powerButtonClick();
    EXPECT_EQ(view.power, powerOnCaption());
    EXPECT_EQ(sender.words.back(), off);

    tuner.channelButtonClick(7);
    EXPECT_EQ(sender.words.back()[16], '1') << "a refresh switches the synthesizer back on";
    EXPECT_EQ(view.power, powerOnCaption());

    tuner.powerButtonClick();
    EXPECT_EQ(view.power, powerOffCaption());
    EXPECT_EQ(sender.words.back(), "000100100110100010101001");

    tuner.powerButtonClick();
    EXPECT_EQ(sender.words.back(), "000100100110100000101001");
    EXPECT_EQ(clipboard.text, "14.260000") << "power does not touch the clipboard";
}

TEST_F(TunerTest, BusyClipboardStillTunesTheRadioThenReports) {
    loadDefaults();
    clipboard.busy = true;
    EXPECT_THROW(tuner.bandButtonClick(kBand80), std::runtime_error);
    EXPECT_EQ(view.display, " 3.440000");
    EXPECT_EQ(sender.words, std::vector<std::string>{"000000011010100011101001"});
}

}  // namespace
}  // namespace tovirel
