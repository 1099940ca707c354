#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tuning/channel_plan.h"

namespace tovirel {

// The label over the power button when none has been given.
inline constexpr std::string_view kDefaultLabel = "F";

// A first start shows channel 1 of every band, on 40 m.
inline constexpr ChannelCode kFirstStartCode20 = 0x31;
inline constexpr ChannelCode kFirstStartCode40 = 0x21;
inline constexpr ChannelCode kFirstStartCode80 = 0x11;
inline constexpr BandNumber kFirstStartBand = kBand40;

// What the settings file keeps, read at start and written at exit; a
// default-made value is a first start's but for the port, which the
// Windows program's first start takes as COM1 (Item 0). An index of -1
// chooses nothing.
struct Settings {
    // The channel last used on each band, as its code.
    ChannelCode channel40 = kFirstStartCode40;
    ChannelCode channel80 = kFirstStartCode80;
    ChannelCode channel20 = kFirstStartCode20;
    BandNumber band = kFirstStartBand;
    // The Windows program's place in its COM list (Item).
    int portIndex = -1;
    // A port by name (Port): a device's path, or a port typed in on Windows.
    std::string portName;
    std::string label{kDefaultLabel};
    int crystalIndex = 0;
    int separatorIndex = 0;
    // The keys only the user writes, as the file holds them.
    std::optional<std::string> rigctl;
    std::optional<std::string> rigctlAllow;
    std::optional<std::string> web;
    std::optional<std::string> language;

    // Whether the file names a port this program can open.
    bool portChosen() const { return portIndex >= 0 || !portName.empty(); }
    bool operator==(const Settings&) const = default;
};

}  // namespace tovirel
