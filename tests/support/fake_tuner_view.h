#pragma once

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tuning/tuner_state.h"
#include "tuning/word_sender.h"
#include "ui/clipboard.h"
#include "ui/tuner_view.h"

namespace tovirel::testing_support {

struct FakeTunerView : ui::TunerView {
    std::string crystal = "7200";
    int separator = 0;
    std::array<std::string, kChannelsPerBand + 1> channelCaptions{"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    std::array<bool, kChannelsPerBand + 1> channelEnabled{true, true, true, true, true, true, true, true, true, true, true};
    std::map<BandNumber, bool> bandEnabled{{kBand20, true}, {kBand40, true}, {kBand80, true}};
    std::string display;
    std::string power{powerOffCaption()};

    std::string crystalText() const override { return crystal; }
    int separatorIndex() const override { return separator; }
    void setChannelCaption(int channel, std::string_view caption) override { channelCaptions.at(channel) = caption; }
    void setChannelEnabled(int channel, bool enabled) override { channelEnabled.at(channel) = enabled; }
    void setBandEnabled(BandNumber band, bool enabled) override { bandEnabled.at(band) = enabled; }
    void setDisplayText(std::string_view text) override { display = text; }
    std::string displayText() const override { return display; }
    void setPowerCaption(std::string_view caption) override { power = caption; }

    std::vector<int> disabledChannels() const {
        std::vector<int> disabled;
        for (int k = 1; k <= kChannelsPerBand; ++k) {
            if (!channelEnabled[k]) disabled.push_back(k);
        }
        return disabled;
    }
    std::vector<BandNumber> disabledBands() const {
        std::vector<BandNumber> disabled;
        for (const auto& [band, enabled] : bandEnabled) {
            if (!enabled) disabled.push_back(band);
        }
        return disabled;
    }
};

struct FakeClipboard : ui::Clipboard {
    std::string text;
    bool busy = false;
    void setText(std::string_view value) override {
        if (busy) throw std::runtime_error("Cannot open clipboard");
        text = value;
    }
};

struct RecordingSender : WordSender {
    std::vector<std::string> words;
    bool reachesBoard = true;
    bool portOpen = true;
    bool sendWord(std::string_view word) override {
        words.emplace_back(word);
        return reachesBoard;
    }
    bool canSend() const override { return portOpen; }
};

}  // namespace tovirel::testing_support
