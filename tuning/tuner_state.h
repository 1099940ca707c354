#pragma once

#include <string>
#include <string_view>

#include "tuning/channel_plan.h"

namespace tovirel {

// The power button's caption names the action it performs.
inline constexpr std::string_view kPowerOffCaption = "Выкл.";
inline constexpr std::string_view kPowerOnCaption = "Вкл.";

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

// The window controls that show the tuning, and the choices a refresh reads.
class TunerView {
public:
    virtual ~TunerView() = default;
    virtual std::string crystalText() const = 0;
    virtual int separatorIndex() const = 0;
    virtual void setChannelCaption(int channel, std::string_view caption) = 0;
    virtual void setChannelEnabled(int channel, bool enabled) = 0;
    virtual void setBandEnabled(BandNumber band, bool enabled) = 0;
    virtual void setDisplayText(std::string_view text) = 0;
    virtual std::string displayText() const = 0;
    virtual void setPowerCaption(std::string_view caption) = 0;
};

// Throws when the text cannot be placed (the clipboard is held elsewhere).
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view text) = 0;
};

class WordSender {
public:
    virtual ~WordSender() = default;
    virtual void Send24bit(std::string_view word) = 0;
};

}  // namespace tovirel
