#include "web/page_state.h"

#include "tuning/text.h"

namespace tovirel::web {
namespace {

std::vector<ChannelButton> channelsOf(BandNumber band) {
    const auto captions = bandCaptions(band);
    const auto range = bandRange(band);
    if (!captions || !range) return {};
    std::vector<ChannelButton> channels;
    std::int64_t centre = range->lowHz + kSegmentHalfWidthHz;
    for (std::string_view caption : *captions) {
        channels.push_back({std::string(caption), centre});
        centre += 2 * kSegmentHalfWidthHz;
    }
    return channels;
}

}  // namespace

PageState pageStateOf(const Session& session, PortState port, std::string_view label) {
    PageState state;
    state.frequency = withoutLeadingSpaces(session.displayText());
    state.band = session.bandOnShow();
    state.channels = channelsOf(state.band);
    state.channel = state.channels.empty() ? 0 : session.selectedChannel();
    state.powerOn = session.poweredOn();
    state.label = label;
    state.port = port;
    return state;
}

std::string_view portStateName(PortState port) {
    switch (port) {
        case PortState::Open: return "open";
        case PortState::NotOpen: return "not-open";
        case PortState::Lost: return "lost";
        case PortState::NotChosen: break;
    }
    return "not-chosen";
}

std::string jsonEscaped(std::string_view text) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string escaped;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20 || c == '<' || byte == 0x7F) {
            escaped += "\\u00";
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string stateEvent(const PageState& state) {
    std::string captions;
    std::string centres;
    for (const ChannelButton& channel : state.channels) {
        if (!captions.empty()) {
            captions += ',';
            centres += ',';
        }
        captions += '"' + jsonEscaped(channel.caption) + '"';
        centres += std::to_string(channel.centreHz);
    }
    return "data: {\"frequency\":\"" + jsonEscaped(state.frequency) + "\",\"band\":" + std::to_string(state.band) +
           ",\"captions\":[" + captions + "],\"centres\":[" + centres + "],\"channel\":" +
           std::to_string(state.channel) + ",\"power\":" + (state.powerOn ? "true" : "false") + ",\"label\":\"" +
           jsonEscaped(state.label) + "\",\"port\":\"" + std::string(portStateName(state.port)) + "\"}\n\n";
}

}  // namespace tovirel::web
