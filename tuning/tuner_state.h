#pragma once

#include <string>
#include <string_view>

#include "i18n/i18n.h"
#include "tuning/channel_plan.h"

namespace tovirel {

// The power button's caption names the action it performs.
inline std::string_view powerOffCaption() { return i18n::plainText(i18n::Msg::PowerOff); }
inline std::string_view powerOnCaption() { return i18n::plainText(i18n::Msg::PowerOn); }

struct TunerState {
    BandNumber Band = 0;
    ChannelCode ChanCode80 = 0;
    ChannelCode ChanCode40 = 0;
    ChannelCode ChanCode20 = 0;
    ChannelCode CurChan = 0;
    std::string FreqText80, FreqText40, FreqText20;
    std::string Word80, Word40, Word20;
    std::string CurFreq;
    std::string CurWord;
};

}  // namespace tovirel
