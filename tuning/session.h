#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tuning/channel_plan.h"
#include "tuning/tuner_state.h"
#include "tuning/word_sender.h"

namespace tovirel {

// The choices a refresh reads from the setup panel.
struct DisplayChoices {
    std::string crystalText{kCrystalChoices[0]};
    int separatorIndex = 0;
};

// What a session action changed on the view side.
struct SessionChange {
    bool channelCaptions = false;
    bool enabledButtons = false;
    bool displayText = false;
    bool powerCaption = false;
};

class Session;

class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    virtual void sessionChanged(const Session& session, const SessionChange& change) = 0;
};

struct OperatingMode {
    std::string name;
    int passbandHz = 0;
};

inline constexpr int kDefaultPassbandHz = 2400;
// Below this the amateur bands use the lower sideband, above it the upper.
inline constexpr std::int64_t kSidebandSwitchHz = 10'000'000;

// The one tuning state every front-end shares. Each action updates the
// state, tells the observers what they must redraw and then sends the word,
// so a front-end's own work of the moment (the window's clipboard) comes
// before the transmission as in every refresh.
class Session {
public:
    explicit Session(WordSender& sender) : sender_(sender) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TunerState& state() { return state_; }
    const TunerState& state() const { return state_; }

    void addObserver(SessionObserver& observer);
    void removeObserver(SessionObserver& observer);

    // The crystal and the separator the next refresh takes: the settings'
    // at start, the setup panel's at each of the window's own actions.
    void setDisplayChoices(const DisplayChoices& choices) { choices_ = choices; }

    // Each action that sends a word says whether it reached the board.

    bool refresh();
    bool selectBand(BandNumber band);
    bool selectChannel(int channel);
    // The power button: the caption decides, not the word's bit.
    bool pressPower();

    // A network client's sets. Unlike the window's own buttons, a set whose
    // word reaches no board changes nothing that clients read: it is refused
    // while no port is open, and undone if the word fails on the way.
    bool setPower(bool on);
    enum class Tuning { Sent, NotAChannel, NotSent };
    // Selects the channel whose segment holds the frequency and keeps the
    // frequency as the dial's; outside every segment nothing changes.
    Tuning tuneTo(std::int64_t hz);
    // The word on show once more, for a board that missed it.
    bool sendAgain();
    void setMode(std::string_view name, int passbandHz);

    // The captions of the band on show; none while no band is on show.
    std::optional<std::array<std::string_view, kChannelsPerBand>> channelCaptions() const;
    // The channel button to disable, 0 for none.
    int selectedChannel() const;
    BandNumber bandOnShow() const { return state_.Band; }
    // The centre of the channel a band on show comes back on: its last
    // one, else its first. None for a number that is no band.
    std::optional<std::int64_t> bandReturnHz(BandNumber band) const;
    const std::string& displayText() const { return displayText_; }
    // "Выкл." while the synthesizer is on, as far as the power button knows.
    std::string_view powerCaption() const;
    // The power bit of the word last sent; the button's idea while the word has none.
    bool poweredOn() const;
    // The frequency a client last tuned while its channel stays selected,
    // otherwise the centre on show; none before any channel is on show.
    std::optional<std::int64_t> dialFrequencyHz() const;
    OperatingMode mode() const;

private:
    bool sendPower(bool on);
    void notify(const SessionChange& change);
    // Runs a client's change; when its word does not reach the board, puts
    // back what it changed and tells the observers so.
    bool changedOrUndone(const std::function<bool()>& change);

    WordSender& sender_;
    TunerState state_;
    DisplayChoices choices_;
    std::string displayText_;
    bool powerCaptionSaysOn_ = true;
    std::optional<std::int64_t> tunedHz_;
    std::optional<OperatingMode> chosenMode_;
    std::vector<SessionObserver*> observers_;
};

}  // namespace tovirel
