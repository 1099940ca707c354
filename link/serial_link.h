#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/i18n.h"
#include "tuning/tuner_state.h"
#include "tuning/word_sender.h"

namespace tovirel {

// Each line state is held at least this long so the board's shift register
// sees clean edges whatever the processor's speed.
inline constexpr std::chrono::microseconds kLineHoldTime{50};

enum class Parity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

// The line settings the board's port is given. No byte is ever sent, but
// the board was built and tested on a port set up so.
struct LineSettings {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 0;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};

inline constexpr LineSettings kBoardLineSettings{19200, 8, Parity::None, StopBits::Two};

// The three control lines the board hangs on. Calls on a port that is not
// open do nothing.
class ControlLines {
public:
    virtual ~ControlLines() = default;
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setBreak(bool on) = 0;
};

// What came of opening a port for the board.
struct PortOpening {
    enum class Result {
        Ready,
        // Nothing was opened: the port is missing, busy, or no port at all.
        NotOpened,
        // The port is open but refused its setup; it stays open.
        NotConfigured,
    };
    Result result = Result::Ready;
    // The platform's own words for the user; empty when a port that was not
    // opened is simply missing or held by another program.
    std::string message;
};

// What the line calls met since the last look.
struct LineProblem {
    enum class Kind {
        None,
        // The adapter cannot hold a break, so the board gets no clock.
        BreakRefused,
        // A line call failed for another reason than a device gone: the
        // word did not go out whole.
        CallFailed,
        // The device went away: unplugged, or it stopped answering.
        DeviceGone,
    };
    Kind kind = Kind::None;
    // The platform's words for the user, with the call's name and the
    // system's error; empty for a device gone.
    std::string message;
};

// A serial port of the platform, opened by the name the user chose or typed
// in the port box; each platform has its own rules for which names are ports.
class SerialPort : public ControlLines {
public:
    // Opens the named port and sets it up for the board (kBoardLineSettings,
    // lines idle), first giving back whatever the port held. A port that
    // opened but refused its setup stays open until closed.
    virtual PortOpening open(std::string_view portName) = 0;
    // A closed port has nothing to close, and its line calls do nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Clears what it returns.
    virtual LineProblem takeLineProblem() = 0;
    // Whether the open port's device is still there, looked at without
    // moving a line. A port that cannot tell says true.
    virtual bool stillThere() = 0;
    // A port that notices by itself that its device went away (its event
    // loop watches it) calls `gone` then and says true here; the link then
    // need not look at it once a second.
    virtual bool tellWhenGone(std::function<void()> gone) = 0;
};

// Where the board's port stands.
enum class PortState {
    // No port named: nothing is opened or looked for.
    NotChosen,
    // Open and set up: words reach the board.
    Open,
    // Missing, busy, or refusing its setup: looked for once a second.
    NotOpen,
    // Was open and went away: looked for once a second.
    Lost,
};

// Whom the link asks for the port's name and tells what becomes of the
// port: the station, which shows it on its face.
class PortView {
public:
    virtual ~PortView() = default;
    // The name the next opening takes.
    virtual std::string portBoxText() const = 0;
    virtual void showPortState(PortState state) = 0;
    virtual void showMessage(std::string_view text) = 0;
    // While on, the front-end calls SerialLink::tick about once a second.
    virtual void setTicking(bool on) = 0;
};

inline std::string_view portCaption() { return i18n::plainText(i18n::Msg::PortCaption); }
inline std::string_view portFailedCaption() { return i18n::plainText(i18n::Msg::PortCaptionFailed); }

std::string missingPortMessage(std::string_view portBoxText);
std::string lostPortMessage(std::string_view portName);

// Busy-waits: sleeping rounds up to whole milliseconds and freezes the window.
void holdLineState();

// The board's port and its watcher, one for the window and the service: a
// chosen port that is missing, refuses its setup or goes away is shown as
// not open and looked for once a second, quietly, until it opens and sets
// up; then the word on show goes to the board.
class SerialLink : public WordSender {
public:
    using Pause = std::function<void()>;

    SerialLink(SerialPort& port, PortView& view, Pause pause = holdLineState);

    // What sends the word on show when the port opens by itself.
    void onPortReady(std::function<void()> sendWordOnShow) { sendWordOnShow_ = std::move(sendWordOnShow); }

    // Opens the port the view names; what goes wrong is told once.
    PortOpening openPort();
    // The same at start: the board then gets the word on show at once.
    PortOpening openPortAtStart();
    // The user chose another port: closes and opens it, without sending.
    void reopenPort();
    // Nothing chosen: the port is closed and not looked for.
    void forgetPort();
    // About once a second while the view ticks.
    void tick();

    PortState state() const { return state_; }
    // What the lines met at the last word.
    LineProblem::Kind lastLineProblem() const { return lastLineProblem_; }
    bool sendWord(std::string_view word) override;
    bool canSend() const override { return state_ == PortState::Open; }

private:
    // Each port opened is a new port: its line problems are told again.
    PortOpening openChosenPort();
    // False when the word did not reach the board.
    bool checkLines();
    // True the first time since the port opened.
    bool firstToldOf(LineProblem::Kind kind);
    void loseDevice();
    void portOpened();
    void portNotOpened();
    void setState(PortState state);
    bool tryAgain();

    SerialPort& port_;
    PortView& view_;
    Pause pause_;
    std::function<void()> sendWordOnShow_;
    std::string chosenName_;
    PortState state_ = PortState::NotChosen;
    LineProblem::Kind lastLineProblem_ = LineProblem::Kind::None;
    // The kinds of line problem the user has heard of since the port opened,
    // a bit each.
    std::uint8_t toldLineProblems_ = 0;
    bool portTellsWhenGone_ = false;
};

}  // namespace tovirel
