#include "tuning/tuner_state.h"

#include <exception>

namespace tovirel {
namespace {

struct BandFields {
    ChannelCode& code;
    std::string& freqText;
    std::string& word;
};

BandFields fieldsOf(TunerState& state, BandNumber band) {
    switch (band) {
        case kBand80: return {state.ChanCode80, state.FreqText80, state.Word80};
        case kBand40: return {state.ChanCode40, state.FreqText40, state.Word40};
        default: return {state.ChanCode20, state.FreqText20, state.Word20};
    }
}

constexpr BandNumber kBandsInLookupOrder[] = {kBand20, kBand40, kBand80};

}  // namespace

void Tuner::RefreshEdit() {
    lookUpBands();
    showBand();
    state_.CurWord = crystalRule(state_.CurWord, view_.crystalText());
    view_.setDisplayText(displayRule(state_.CurFreq, view_.separatorIndex()));
    placeOnClipboardAndSend();
}

void Tuner::lookUpBands() {
    for (BandNumber band : kBandsInLookupOrder) {
        BandFields fields = fieldsOf(state_, band);
        const auto entry = planLookup(band, fields.code);
        if (!entry) continue;
        fields.freqText = entry->freqText;
        fields.word = entry->word;
    }
}

void Tuner::showBand() {
    const auto captions = bandCaptions(state_.Band);
    if (!captions) return;
    const BandFields fields = fieldsOf(state_, state_.Band);
    state_.CurFreq = fields.freqText;
    state_.CurChan = fields.code;
    state_.CurWord = fields.word;
    switchSB();
    for (int k = 1; k <= kChannelsPerBand; ++k) view_.setChannelCaption(k, (*captions)[k - 1]);
    for (BandNumber band : kBandsInLookupOrder) view_.setBandEnabled(band, band != state_.Band);
}

// A busy clipboard must not leave the radio untuned while the display
// already shows the new frequency: send first, then report.
void Tuner::placeOnClipboardAndSend() {
    std::exception_ptr clipboardError;
    try {
        clipboard_.setText(view_.displayText());
    } catch (...) {
        clipboardError = std::current_exception();
    }
    sender_.Send24bit(state_.CurWord);
    if (clipboardError) std::rethrow_exception(clipboardError);
}

void Tuner::switchSB() {
    const int selected = channelOfCode(state_.CurChan);
    for (int k = 1; k <= kChannelsPerBand; ++k) view_.setChannelEnabled(k, k != selected);
}

void Tuner::channelButtonClick(int channel) {
    if (const auto code = channelCodeFor(state_.Band, channel)) fieldsOf(state_, state_.Band).code = *code;
    RefreshEdit();
}

void Tuner::bandButtonClick(BandNumber band) {
    state_.Band = band;
    RefreshEdit();
}

void Tuner::Button14Click() {
    const bool wasOn = view_.powerCaption() == kPowerOffCaption;
    view_.setPowerCaption(wasOn ? kPowerOnCaption : kPowerOffCaption);
    state_.CurWord = powerRule(state_.CurWord, !wasOn);
    sender_.Send24bit(state_.CurWord);
}

}  // namespace tovirel
