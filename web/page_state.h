#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"
#include "tuning/channel_plan.h"
#include "tuning/session.h"

namespace tovirel::web {

// The band buttons as the window lays them out, left to right, with the
// metres their captions name.
struct BandButton {
    BandNumber band;
    std::string_view metres;
};
inline constexpr std::array<BandButton, 3> kBandButtons{{{kBand20, "20"}, {kBand40, "40"}, {kBand80, "80"}}};

struct ChannelButton {
    std::string caption;  // "14.18"
    std::int64_t centreHz = 0;
    bool operator==(const ChannelButton&) const = default;
};

// What the page shows: the window's display, buttons and power, and the port.
struct PageState {
    // The frequency as the window's panel shows it, separator included: "7.160000".
    std::string frequency;
    BandNumber band = 0;
    // The band's ten channels; none while no band is on show.
    std::vector<ChannelButton> channels;
    // 1 to 10, 0 for none.
    int channel = 0;
    bool powerOn = true;
    std::string label;
    PortState port = PortState::NotChosen;
    bool operator==(const PageState&) const = default;
};

PageState pageStateOf(const Session& session, PortState port, std::string_view label);

// The port state as the page's script and styles name it: "open",
// "not-open", "lost", "not-chosen".
std::string_view portStateName(PortState port);

// The state as one server-sent event: a JSON object on a data line.
std::string stateEvent(const PageState& state);

// A text inside a JSON string: quotes, backslashes and controls escaped,
// and "<" too, so that it never closes a script.
std::string jsonEscaped(std::string_view text);

}  // namespace tovirel::web
