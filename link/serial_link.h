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
        // The device went away: unplugged, or it stopped answering.
        DeviceGone,
    };
    Kind kind = Kind::None;
    // The platform's words for the user, told once per opened port; empty
    // when there is nothing new to tell.
    std::string message;
};

// A serial port of the platform, opened by the name the user chose or typed
// in the port box; each platform has its own rules for which names are ports.
class SerialPort : public ControlLines {
public:
    // Opens the named port and sets it up for the board (kBoardLineSettings,
    // lines idle).
    virtual PortOpening open(std::string_view portName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Clears what it returns.
    virtual LineProblem takeLineProblem() = 0;
};

// The controls that show the port's state, and the simple message box.
class PortView {
public:
    virtual ~PortView() = default;
    virtual std::string portBoxText() const = 0;
    virtual void setPortLabel(std::string_view caption, bool alarm) = 0;
    virtual void setPortNotOpenVisible(bool visible) = 0;
    virtual void showMessage(std::string_view text) = 0;
    // While the port is lost, the front-end calls SerialLink::retryLostPort
    // about once a second.
    virtual void watchForLostPort(bool watch) = 0;
};

inline std::string_view portCaption() { return i18n::plainText(i18n::Msg::PortCaption); }
inline std::string_view portFailedCaption() { return i18n::plainText(i18n::Msg::PortCaptionFailed); }

std::string missingPortMessage(std::string_view portBoxText);
std::string lostPortMessage(std::string_view portName);

// Busy-waits: sleeping rounds up to whole milliseconds and freezes the window.
void holdLineState();

class SerialLink : public WordSender {
public:
    using Pause = std::function<void()>;

    SerialLink(SerialPort& port, PortView& view, Pause pause = holdLineState)
        : port_(port), view_(view), pause_(std::move(pause)) {}

    PortOpening openPort();
    void reopenPort();
    bool sendWord(std::string_view word) override;
    bool portLost() const { return lost_; }
    // Opens the lost port again; true when it is back, and quietly.
    bool retryLostPort();

private:
    // False when the word did not reach the board.
    bool checkLines();
    void loseLostPort();
    void showPortState(bool open);

    SerialPort& port_;
    PortView& view_;
    Pause pause_;
    std::string openedName_;
    bool lost_ = false;
};

}  // namespace tovirel
