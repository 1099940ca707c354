#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovirel {

using BandNumber = std::int32_t;
using ChannelCode = std::uint8_t;

inline constexpr BandNumber kBand80 = 3;
inline constexpr BandNumber kBand40 = 7;
inline constexpr BandNumber kBand20 = 14;
inline constexpr int kChannelsPerBand = 10;

// The crystal box offers these (kHz); the crystal rule tests for the first.
inline constexpr std::array<std::string_view, 2> kCrystalChoices = {"7200", "8000"};

struct PlanEntry {
    std::string_view freqText;  // 9 characters, e.g. " 7.160000"
    std::string_view caption;   // e.g. "7.16"
    std::string_view word;      // 24 characters of '0'/'1', sent first character first
};

bool isBandOnShow(BandNumber band);

// Only the low four bits of the code select a channel (1..10).
std::optional<PlanEntry> planLookup(BandNumber band, ChannelCode code);

// The ten captions of a band in channel order; none for an unknown band.
std::optional<std::array<std::string_view, kChannelsPerBand>> bandCaptions(BandNumber band);

// Channel code as the channel buttons write it: band tag in the high nibble.
std::optional<ChannelCode> channelCodeFor(BandNumber band, int channel);

// Channel number selected by a code (low nibble), or 0 when it selects none.
int channelOfCode(ChannelCode code);

// A channel answers for frequencies from this far below its centre up to
// (not including) this far above it, so the segments tile each band.
inline constexpr std::int64_t kSegmentHalfWidthHz = 20'000;

struct FrequencyRange {
    std::int64_t lowHz;   // inclusive
    std::int64_t highHz;  // exclusive
};

struct ChannelChoice {
    BandNumber band = 0;
    int channel = 0;
    bool operator==(const ChannelChoice&) const = default;
};

// The frequency a frequency text names, in Hz; none for a text of another shape.
std::optional<std::int64_t> frequencyTextHz(std::string_view freqText);

// The channel whose segment holds the frequency; none outside every band.
std::optional<ChannelChoice> channelForFrequency(std::int64_t hz);

enum class FrequencyUnit { Hertz, Kilohertz, Megahertz };

// A frequency as a person writes it in the unit, with a point or a comma
// ("7.16", "7,074", "14.1", "7" in MHz; "7074000" in Hz), to the nearest
// hertz; none for other text or for 1000 MHz and more.
std::optional<std::int64_t> typedFrequencyHz(std::string_view text, FrequencyUnit unit);
std::optional<std::int64_t> megahertzTextHz(std::string_view text);

// The segments of a band's ten channels, end to end.
std::optional<FrequencyRange> bandRange(BandNumber band);

inline constexpr std::array<BandNumber, 3> kBandsLowToHigh = {kBand80, kBand40, kBand20};

// The word's power bit, 1-based: "1" on, "0" off.
inline constexpr std::size_t kPowerBitPosition = 17;

std::string crystalRule(std::string_view word, std::string_view crystalText);
std::string powerRule(std::string_view word, bool on);
std::string displayRule(std::string_view freqText, int separatorIndex);
// The separator the display rule puts in: a point for choice 0, else a comma.
char decimalSeparator(int separatorIndex);

}  // namespace tovirel
