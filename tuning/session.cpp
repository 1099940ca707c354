#include "tuning/session.h"

#include <algorithm>

namespace tovirel {
namespace {

// A band's fields of the state; any band but 80 and 40 m takes 20 m's.
struct BandMembers {
    ChannelCode TunerState::*code;
    std::string TunerState::*freqText;
    std::string TunerState::*word;
};

BandMembers membersOf(BandNumber band) {
    switch (band) {
        case kBand80: return {&TunerState::ChanCode80, &TunerState::FreqText80, &TunerState::Word80};
        case kBand40: return {&TunerState::ChanCode40, &TunerState::FreqText40, &TunerState::Word40};
        default: return {&TunerState::ChanCode20, &TunerState::FreqText20, &TunerState::Word20};
    }
}

struct BandFields {
    ChannelCode& code;
    std::string& freqText;
    std::string& word;
};

BandFields fieldsOf(TunerState& state, BandNumber band) {
    const BandMembers members = membersOf(band);
    return {state.*members.code, state.*members.freqText, state.*members.word};
}

constexpr BandNumber kBandsInLookupOrder[] = {kBand20, kBand40, kBand80};

void lookUpBands(TunerState& state) {
    for (BandNumber band : kBandsInLookupOrder) {
        BandFields fields = fieldsOf(state, band);
        const auto entry = planLookup(band, fields.code);
        if (!entry) continue;
        fields.freqText = entry->freqText;
        fields.word = entry->word;
    }
}

// True when a band is on show and its fields were taken.
bool showBand(TunerState& state) {
    if (!isBandOnShow(state.Band)) return false;
    const BandFields fields = fieldsOf(state, state.Band);
    state.CurFreq = fields.freqText;
    state.CurChan = fields.code;
    state.CurWord = fields.word;
    return true;
}

}  // namespace

void Session::addObserver(SessionObserver& observer) { observers_.push_back(&observer); }

void Session::removeObserver(SessionObserver& observer) { std::erase(observers_, &observer); }

bool Session::selectBand(BandNumber band) {
    state_.Band = band;
    tunedHz_.reset();
    return refresh();
}

bool Session::selectChannel(int channel) {
    if (const auto code = channelCodeFor(state_.Band, channel)) fieldsOf(state_, state_.Band).code = *code;
    tunedHz_.reset();
    return refresh();
}

std::optional<std::int64_t> Session::bandReturnHz(BandNumber band) const {
    auto entry = planLookup(band, state_.*membersOf(band).code);
    const auto firstChannel = channelCodeFor(band, 1);
    if (!entry && firstChannel) entry = planLookup(band, *firstChannel);
    if (!entry) return std::nullopt;
    return frequencyTextHz(entry->freqText);
}

bool Session::refresh() {
    SessionChange change;
    lookUpBands(state_);
    if (showBand(state_)) {
        change.channelCaptions = true;
        change.enabledButtons = true;
    }
    state_.CurWord = crystalRule(state_.CurWord, choices_.crystalText);
    displayText_ = displayRule(state_.CurFreq, choices_.separatorIndex);
    change.displayText = true;
    notify(change);
    return sender_.sendWord(state_.CurWord);
}

bool Session::pressPower() { return sendPower(!powerCaptionSaysOn_); }

bool Session::setPower(bool on) {
    return changedOrUndone([&] { return sendPower(on); });
}

bool Session::sendPower(bool on) {
    powerCaptionSaysOn_ = on;
    state_.CurWord = powerRule(state_.CurWord, on);
    notify({.powerCaption = true});
    return sender_.sendWord(state_.CurWord);
}

Session::Tuning Session::tuneTo(std::int64_t hz) {
    const auto choice = channelForFrequency(hz);
    if (!choice) return Tuning::NotAChannel;
    const bool sent = changedOrUndone([&] {
        state_.Band = choice->band;
        fieldsOf(state_, choice->band).code = *channelCodeFor(choice->band, choice->channel);
        tunedHz_ = hz;
        return refresh();
    });
    return sent ? Tuning::Sent : Tuning::NotSent;
}

bool Session::changedOrUndone(const std::function<bool()>& change) {
    if (!sender_.canSend()) return false;
    const TunerState state = state_;
    const std::string displayText = displayText_;
    const bool powerCaptionSaysOn = powerCaptionSaysOn_;
    const std::optional<std::int64_t> tunedHz = tunedHz_;
    if (change()) return true;
    state_ = state;
    displayText_ = displayText;
    powerCaptionSaysOn_ = powerCaptionSaysOn;
    tunedHz_ = tunedHz;
    // With no band on show, the buttons were left as they were.
    const bool bandShown = isBandOnShow(state_.Band);
    notify({.channelCaptions = bandShown, .enabledButtons = bandShown, .displayText = true, .powerCaption = true});
    return false;
}

bool Session::sendAgain() { return sender_.sendWord(state_.CurWord); }

void Session::setMode(std::string_view name, int passbandHz) { chosenMode_ = OperatingMode{std::string(name), passbandHz}; }

std::optional<std::array<std::string_view, kChannelsPerBand>> Session::channelCaptions() const {
    return bandCaptions(state_.Band);
}

int Session::selectedChannel() const { return channelOfCode(state_.CurChan); }

std::string_view Session::powerCaption() const { return powerCaptionSaysOn_ ? powerOffCaption() : powerOnCaption(); }

bool Session::poweredOn() const {
    if (state_.CurWord.size() < kPowerBitPosition) return powerCaptionSaysOn_;
    return state_.CurWord[kPowerBitPosition - 1] == '1';
}

std::optional<std::int64_t> Session::dialFrequencyHz() const {
    if (tunedHz_) return tunedHz_;
    return frequencyTextHz(state_.CurFreq);
}

OperatingMode Session::mode() const {
    if (chosenMode_) return *chosenMode_;
    const auto hz = dialFrequencyHz();
    return {hz && *hz < kSidebandSwitchHz ? "LSB" : "USB", kDefaultPassbandHz};
}

void Session::notify(const SessionChange& change) {
    for (SessionObserver* observer : observers_) observer->sessionChanged(*this, change);
}

}  // namespace tovirel
