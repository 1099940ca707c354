#pragma once

#include <string>
#include <string_view>

#include "tuning/channel_plan.h"

namespace tovirel::ui {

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

}  // namespace tovirel::ui
