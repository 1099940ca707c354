#include "tuning/channel_plan.h"

#include <algorithm>

#include "tuning/text.h"

namespace tovirel {
namespace {

using BandPlan = std::array<PlanEntry, kChannelsPerBand>;

// The words are the board's own settings, stored rather than computed.
constexpr BandPlan kPlan20 = {{
    {"14.020000", "14.02", "000101111010100010101001"},
    {"14.060000", "14.06", "000111111010100010101001"},
    {"14.100000", "14.10", "000100000110100010101001"},
    {"14.140000", "14.14", "000110000110100010101001"},
    {"14.180000", "14.18", "000101000110100010101001"},
    {"14.220000", "14.22", "000111000110100010101001"},
    {"14.260000", "14.26", "000100100110100010101001"},
    {"14.300000", "14.30", "000110100110100010101001"},
    {"14.340000", "14.34", "000101100110100010101001"},
    {"14.380000", "14.38", "000111100110100010101001"},
}};

constexpr BandPlan kPlan40 = {{
    {" 7.000000", "7.00", "000001111010100011001001"},
    {" 7.040000", "7.04", "000000000110100011001001"},
    {" 7.080000", "7.08", "000001000110100011001001"},
    {" 7.120000", "7.12", "000000100110100011001001"},
    {" 7.160000", "7.16", "000001100110100011001001"},
    {" 7.200000", "7.20", "000000010110100011001001"},
    {" 7.240000", "7.24", "000001010110100011001001"},
    {" 7.280000", "7.28", "000000110110100011001001"},
    {" 7.320000", "7.32", "000001110110100011001001"},
    {" 7.360000", "7.36", "000000001110100011001001"},
}};

constexpr BandPlan kPlan80 = {{
    {" 3.440000", "3.44", "000000011010100011101001"},
    {" 3.480000", "3.48", "000000111010100011101001"},
    {" 3.520000", "3.52", "000000000110100011101001"},
    {" 3.560000", "3.56", "000000100110100011101001"},
    {" 3.600000", "3.60", "000000010110100011101001"},
    {" 3.640000", "3.64", "000000110110100011101001"},
    {" 3.680000", "3.68", "000000001110100011101001"},
    {" 3.720000", "3.72", "000000101110100011101001"},
    {" 3.760000", "3.76", "000000011110100011101001"},
    {" 3.800000", "3.80", "000000111110100011101001"},
}};

const BandPlan* planOf(BandNumber band) {
    switch (band) {
        case kBand80: return &kPlan80;
        case kBand40: return &kPlan40;
        case kBand20: return &kPlan20;
        default: return nullptr;
    }
}

int bandTag(BandNumber band) {
    switch (band) {
        case kBand80: return 1;
        case kBand40: return 2;
        case kBand20: return 3;
        default: return 0;
    }
}

}  // namespace

bool isBandOnShow(BandNumber band) { return planOf(band) != nullptr; }

int channelOfCode(ChannelCode code) {
    const int channel = code & 0x0F;
    return channel <= kChannelsPerBand ? channel : 0;
}

std::optional<PlanEntry> planLookup(BandNumber band, ChannelCode code) {
    const BandPlan* plan = planOf(band);
    const int channel = channelOfCode(code);
    if (plan == nullptr || channel == 0) return std::nullopt;
    return (*plan)[channel - 1];
}

std::optional<std::array<std::string_view, kChannelsPerBand>> bandCaptions(BandNumber band) {
    const BandPlan* plan = planOf(band);
    if (plan == nullptr) return std::nullopt;
    std::array<std::string_view, kChannelsPerBand> captions;
    for (int k = 0; k < kChannelsPerBand; ++k) captions[k] = (*plan)[k].caption;
    return captions;
}

std::optional<ChannelCode> channelCodeFor(BandNumber band, int channel) {
    const int tag = bandTag(band);
    if (tag == 0 || channel < 1 || channel > kChannelsPerBand) return std::nullopt;
    return static_cast<ChannelCode>(tag * 0x10 + channel);
}

std::optional<std::int64_t> frequencyTextHz(std::string_view freqText) {
    while (!freqText.empty() && freqText.front() == ' ') freqText.remove_prefix(1);
    const std::size_t point = freqText.find('.');
    if (point == std::string_view::npos || point == 0 || freqText.size() - point - 1 != 6) return std::nullopt;
    std::int64_t hz = 0;
    for (std::size_t i = 0; i < freqText.size(); ++i) {
        if (i == point) continue;
        const char digit = freqText[i];
        if (digit < '0' || digit > '9') return std::nullopt;
        hz = hz * 10 + (digit - '0');
    }
    return hz;
}

std::optional<ChannelChoice> channelForFrequency(std::int64_t hz) {
    for (BandNumber band : kBandsLowToHigh) {
        const BandPlan& plan = *planOf(band);
        for (int k = 1; k <= kChannelsPerBand; ++k) {
            const std::int64_t centre = *frequencyTextHz(plan[k - 1].freqText);
            if (hz >= centre - kSegmentHalfWidthHz && hz < centre + kSegmentHalfWidthHz) return ChannelChoice{band, k};
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> typedFrequencyHz(std::string_view text, FrequencyUnit unit) {
    constexpr std::size_t kMostHertzDigits = 9;
    const std::size_t hertzDecimals = unit == FrequencyUnit::Megahertz ? 6 : unit == FrequencyUnit::Kilohertz ? 3 : 0;
    const auto separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view decimals = separator == std::string_view::npos ? "" : text.substr(separator + 1);
    const auto allDigits = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() + hertzDecimals > kMostHertzDigits || !allDigits(whole) || !allDigits(decimals)) {
        return std::nullopt;
    }
    if (separator != std::string_view::npos && decimals.empty()) return std::nullopt;
    std::int64_t hz = 0;
    for (char digit : whole) hz = hz * 10 + (digit - '0');
    for (std::size_t k = 0; k < hertzDecimals; ++k) hz = hz * 10 + (k < decimals.size() ? decimals[k] - '0' : 0);
    // As the frequency service rounds: the first dropped digit alone decides.
    if (decimals.size() > hertzDecimals && decimals[hertzDecimals] >= '5') ++hz;
    return hz;
}

std::optional<std::int64_t> megahertzTextHz(std::string_view text) {
    return typedFrequencyHz(text, FrequencyUnit::Megahertz);
}

std::optional<FrequencyRange> bandRange(BandNumber band) {
    const BandPlan* plan = planOf(band);
    if (plan == nullptr) return std::nullopt;
    return FrequencyRange{*frequencyTextHz(plan->front().freqText) - kSegmentHalfWidthHz,
                          *frequencyTextHz(plan->back().freqText) + kSegmentHalfWidthHz};
}

std::string crystalRule(std::string_view word, std::string_view crystalText) {
    std::string result(substringAt(word, 1, 22));
    result += crystalText == "7200" ? '0' : '1';
    result += substringAt(word, 24, 1);
    return result;
}

std::string powerRule(std::string_view word, bool on) {
    std::string result(substringAt(word, 1, kPowerBitPosition - 1));
    result += on ? '1' : '0';
    result += substringAt(word, kPowerBitPosition + 1, 7);
    return result;
}

char decimalSeparator(int separatorIndex) { return separatorIndex == 0 ? '.' : ','; }

std::string displayRule(std::string_view freqText, int separatorIndex) {
    std::string result(substringAt(freqText, 1, 2));
    result += decimalSeparator(separatorIndex);
    result += substringAt(freqText, 4, 6);
    return result;
}

}  // namespace tovirel
