#include "tuning/channel_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tovirel {
namespace {

constexpr BandNumber kBands[] = {kBand20, kBand40, kBand80};

struct BandLayout {
    BandNumber band;
    int stepKHz;
    const char* bandSelect;
    int firstKHz;
};

constexpr BandLayout kLayouts[] = {
    {kBand20, 20, "01", 14020},
    {kBand40, 10, "10", 7000},
    {kBand80, 5, "11", 3440},
};

int dividerOf(std::string_view word) {
    int n = 0;
    for (int bit = 0; bit < 13; ++bit) n |= (word[3 + bit] == '1') << bit;
    return n;
}

// The words are stored, so check each against the frequency it claims:
// a mistyped bit shows up as a wrong divider or a broken constant field.
TEST(ChannelPlan, EveryWordTunesItsOwnFrequency) {
    for (const BandLayout& layout : kLayouts) {
        for (int channel = 1; channel <= kChannelsPerBand; ++channel) {
            SCOPED_TRACE(testing::Message() << "band " << layout.band << " channel " << channel);
            const auto entry = planLookup(layout.band, static_cast<ChannelCode>(channel));
            ASSERT_TRUE(entry);
            const int kHz = layout.firstKHz + 40 * (channel - 1);
            char freq[32];
            std::snprintf(freq, sizeof freq, "%2d.%06d", kHz / 1000, (kHz % 1000) * 1000);
            EXPECT_EQ(entry->freqText, freq);
            char caption[32];
            std::snprintf(caption, sizeof caption, "%d.%02d", kHz / 1000, (kHz % 1000) / 10);
            EXPECT_EQ(entry->caption, caption);
            const std::string_view word = entry->word;
            ASSERT_EQ(word.size(), 24u);
            EXPECT_EQ(word.find_first_not_of("01"), std::string_view::npos);
            EXPECT_EQ(dividerOf(word) * layout.stepKHz, kHz);
            EXPECT_EQ(word.substr(0, 3), "000");
            EXPECT_EQ(word[16], '1') << "power bit";
            EXPECT_EQ(word.substr(17, 2), layout.bandSelect);
            EXPECT_EQ(word.substr(19, 3), "010");
            EXPECT_EQ(word[22], '0') << "crystal bit";
            EXPECT_EQ(word[23], '1');
        }
    }
}

TEST(ChannelPlan, LookupUsesOnlyTheLowFourBitsOfTheCode) {
    struct Case {
        BandNumber band;
        int code;
        const char* freqText;  // nullptr: no entry
    };
    const Case cases[] = {
        {kBand20, 0x35, "14.180000"}, {kBand20, 0x15, "14.180000"}, {kBand20, 0x3A, "14.380000"},
        {kBand40, 0xF1, " 7.000000"}, {kBand80, 0x2A, " 3.800000"}, {kBand20, 0x30, nullptr},
        {kBand20, 0x3B, nullptr},     {kBand20, 0x3F, nullptr},     {kBand80, 0x00, nullptr},
        {0, 0x11, nullptr},           {20, 0x31, nullptr},          {-1, 0x21, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " code " << c.code);
        const auto entry = planLookup(c.band, static_cast<ChannelCode>(c.code));
        if (c.freqText == nullptr) {
            EXPECT_FALSE(entry);
        } else {
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->freqText, c.freqText);
        }
    }
}

TEST(ChannelPlan, ChannelCodesCarryTheBandTag) {
    for (int k = 1; k <= kChannelsPerBand; ++k) {
        EXPECT_EQ(channelCodeFor(kBand80, k), 0x10 + k);
        EXPECT_EQ(channelCodeFor(kBand40, k), 0x20 + k);
        EXPECT_EQ(channelCodeFor(kBand20, k), 0x30 + k);
    }
    EXPECT_FALSE(channelCodeFor(5, 1));
    EXPECT_FALSE(channelCodeFor(kBand40, 0));
    EXPECT_FALSE(channelCodeFor(kBand40, 11));
}

TEST(ChannelPlan, BandCaptionsFollowThePlan) {
    for (BandNumber band : kBands) {
        const auto captions = bandCaptions(band);
        ASSERT_TRUE(captions);
        for (int k = 1; k <= kChannelsPerBand; ++k) {
            EXPECT_EQ((*captions)[k - 1], planLookup(band, static_cast<ChannelCode>(k))->caption);
        }
    }
    EXPECT_EQ((*bandCaptions(kBand40))[0], "7.00");
    EXPECT_EQ((*bandCaptions(kBand20))[9], "14.38");
    EXPECT_FALSE(bandCaptions(0));
}

TEST(ChannelPlan, CrystalRuleReplacesPosition23Literally) {
    const std::string word = "000101111010100010101001";
    struct Case {
        std::string word;
        std::string crystal;
        std::string expected;
    };
    const Case cases[] = {
        {word, "7200", word},
        {word, "8000", "000101111010100010101011"},
        {word, "", "000101111010100010101011"},
        {word, "7200 ", "000101111010100010101011"},
        {"", "7200", "0"},
        {"", "8000", "1"},
        {"1", "8000", "11"},
        {std::string(22, '1'), "7200", std::string(22, '1') + "0"},
        {std::string(23, '1'), "7200", std::string(22, '1') + "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crystalRule(c.word, c.crystal), c.expected) << '"' << c.word << "\" " << c.crystal;
    }
}

TEST(ChannelPlan, PowerRuleReplacesPosition17Literally) {
    const std::string word = "000101111010100010101001";
    struct Case {
        std::string word;
        bool on;
        std::string expected;
    };
    const Case cases[] = {
        {word, false, "000101111010100000101001"},
        {word, true, word},
        {"", false, "0"},
        {"101", true, "1011"},
        {std::string(16, '1'), false, std::string(16, '1') + "0"},
        {std::string(17, '1'), false, std::string(16, '1') + "0"},
        {std::string(18, '1'), false, std::string(16, '1') + "01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(powerRule(c.word, c.on), c.expected) << '"' << c.word << "\" " << c.on;
    }
}

TEST(ChannelPlan, DisplayRuleSwapsOnlyTheSeparator) {
    struct Case {
        std::string freq;
        int separator;
        std::string expected;
    };
    const Case cases[] = {
        {"14.020000", 0, "14.020000"}, {"14.220000", 1, "14,220000"}, {" 7.040000", 0, " 7.040000"},
        {" 7.040000", 1, " 7,040000"}, {" 7.040000", -1, " 7,040000"}, {"", 0, "."},
        {"", 1, ","},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayRule(c.freq, c.separator), c.expected) << '"' << c.freq << "\" " << c.separator;
    }
}

TEST(TuneFrequency, AFrequencyInAnyPlainSpellingSelectsTheChannelWhoseSegmentHoldsIt) {
    struct Case {
        const char* text;
        std::optional<ChannelChoice> choice;
    };
    const Case cases[] = {
        {"7.16", ChannelChoice{kBand40, 5}},
        {"7,16", ChannelChoice{kBand40, 5}},
        {"7.160", ChannelChoice{kBand40, 5}},
        {"7.160000", ChannelChoice{kBand40, 5}},
        {"07.16", ChannelChoice{kBand40, 5}},
        {"7.00", ChannelChoice{kBand40, 1}},
        {"7", ChannelChoice{kBand40, 1}},
        {"14.02", ChannelChoice{kBand20, 1}},
        {"14.1", ChannelChoice{kBand20, 3}},
        {"14.38", ChannelChoice{kBand20, 10}},
        {"3.44", ChannelChoice{kBand80, 1}},
        {"3.8", ChannelChoice{kBand80, 10}},
        {"7.17", ChannelChoice{kBand40, 5}},
        {"7.1600001", ChannelChoice{kBand40, 5}},
        {"7.074", ChannelChoice{kBand40, 3}},
        {"7,074", ChannelChoice{kBand40, 3}},
        {"7.1", ChannelChoice{kBand40, 4}},
        {"7.099999", ChannelChoice{kBand40, 3}},
        {"7.0999994", ChannelChoice{kBand40, 3}},
        {"7.0999995", ChannelChoice{kBand40, 4}},
        {"6.98", ChannelChoice{kBand40, 1}},
        {"6.979999", std::nullopt},
        {"7.379999", ChannelChoice{kBand40, 10}},
        {"7.3799995", std::nullopt},
        {"7.38", std::nullopt},
        {"3.42", ChannelChoice{kBand80, 1}},
        {"3.819999", ChannelChoice{kBand80, 10}},
        {"3.82", std::nullopt},
        {"14", ChannelChoice{kBand20, 1}},
        {"13.999999", std::nullopt},
        {"14.399999", ChannelChoice{kBand20, 10}},
        {"14.4", std::nullopt},
        {"7160", std::nullopt},
        {"3.40", std::nullopt},
        {"14.42", std::nullopt},
        {"", std::nullopt},
        {"7.", std::nullopt},
        {".16", std::nullopt},
        {" 7.16", std::nullopt},
        {"7.16 ", std::nullopt},
        {"-7.16", std::nullopt},
        {"7..16", std::nullopt},
        {"7.1e1", std::nullopt},
        {"7.16MHz", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto hz = megahertzTextHz(c.text);
        EXPECT_EQ(hz ? channelForFrequency(*hz) : std::nullopt, c.choice);
    }
}

TEST(TuneFrequency, MegahertzTextIsRoundedToTheNearestHertzAsTheServiceRounds) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> hz;
    };
    const Case cases[] = {
        {"7.074", 7'074'000},
        {"7,074", 7'074'000},
        {"7.0740004", 7'074'000},
        {"7.0740005", 7'074'001},
        {"7.07400049999", 7'074'000},
        {"7.0740009", 7'074'001},
        {"7.0749999999999999999999999", 7'075'000},
        {"999.9999995", 1'000'000'000},
        {"0", 0},
        {"1000", std::nullopt},
        {"7.074.0", std::nullopt},
        {"7,074,0", std::nullopt},
        {"7.0740005x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(megahertzTextHz(c.text), c.hz);
    }
}

// As loggers show frequencies: the MHz rule in the unit's own digits.
TEST(TuneFrequency, HertzAndKilohertzTextsAreReadByTheSameRule) {
    struct Case {
        const char* text;
        FrequencyUnit unit;
        std::optional<std::int64_t> hz;
    };
    const Case cases[] = {
        {"7074000", FrequencyUnit::Hertz, 7'074'000},
        {"7074000,5", FrequencyUnit::Hertz, 7'074'001},
        {"999999999", FrequencyUnit::Hertz, 999'999'999},
        {"1000000000", FrequencyUnit::Hertz, std::nullopt},
        {"7074", FrequencyUnit::Kilohertz, 7'074'000},
        {"14074.5", FrequencyUnit::Kilohertz, 14'074'500},
        {"7074.0005", FrequencyUnit::Kilohertz, 7'074'001},
        {"1000000", FrequencyUnit::Kilohertz, std::nullopt},
        {"7074", FrequencyUnit::Megahertz, std::nullopt},
        {"7 074", FrequencyUnit::Kilohertz, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(typedFrequencyHz(c.text, c.unit), c.hz);
    }
}

}  // namespace
}  // namespace tovirel
