#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tuning/tuner_state.h"

namespace tovirel {

// Each line state is held at least this long so the board's shift register
// sees clean edges whatever the processor's speed.
inline constexpr std::chrono::microseconds kLineHoldTime{50};

enum class Parity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

// The fields of the port's state this program sets; the platform keeps
// every other field of its own state as it read it.
struct LineSettings {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 0;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};

struct PortTimeouts {
    std::uint32_t readIntervalTimeout = 0;
    std::uint32_t readTotalTimeoutMultiplier = 0;
    std::uint32_t readTotalTimeoutConstant = 0;
    std::uint32_t writeTotalTimeoutMultiplier = 0;
    std::uint32_t writeTotalTimeoutConstant = 0;
};

// The three control lines the board hangs on. Calls on a port that is not
// open do nothing.
class ControlLines {
public:
    virtual ~ControlLines() = default;
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setBreak(bool on) = 0;
};

// A serial port of the platform. `open` takes a plain device name ("COM3").
class SerialPort : public ControlLines {
public:
    virtual bool open(const std::string& deviceName) = 0;
    virtual void close() = 0;
    // Reads the port's whole state and keeps it.
    virtual bool readState() = 0;
    // Writes the kept state back with these fields changed.
    virtual bool writeState(const LineSettings& settings) = 0;
    virtual bool readTimeouts() = 0;
    virtual bool writeTimeouts(const PortTimeouts& timeouts) = 0;
    virtual std::uint32_t lastError() const = 0;
};

// The controls that show the port's state, and the simple message box.
class PortView {
public:
    virtual ~PortView() = default;
    virtual std::string portBoxText() const = 0;
    virtual void setPortLabel(std::string_view caption, bool alarm) = 0;
    virtual void setPortNotOpenVisible(bool visible) = 0;
    virtual void showMessage(std::string_view text) = 0;
};

// The port box lists these; it also takes typed text.
inline constexpr std::array<std::string_view, 13> kPortNames = {
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "COM10", "COM11", "COM12", "COM13",
};

inline constexpr std::string_view kPortLabel = "Порт";
inline constexpr std::string_view kPortLabelFailed = "Порт ?!!!";

inline constexpr LineSettings kBoardLineSettings{19200, 8, Parity::None, StopBits::Two};
inline constexpr PortTimeouts kBoardTimeouts{4, 0, 2000, 0, 5000};

// The device a port box text names: letters and digits, one trailing colon
// dropped. Anything else is never handed to the system.
std::optional<std::string> deviceNameFor(std::string_view portBoxText);

std::string missingPortMessage(std::string_view portBoxText);

// Busy-waits: sleeping rounds up to whole milliseconds and freezes the window.
void holdLineState();

class SerialLink : public WordSender {
public:
    using Pause = std::function<void()>;

    SerialLink(SerialPort& port, PortView& view, Pause pause = holdLineState)
        : port_(port), view_(view), pause_(std::move(pause)) {}

    void OpenCOMPort();
    void CBChange();
    void Send24bit(std::string_view word) override;

private:
    bool configure();

    SerialPort& port_;
    PortView& view_;
    Pause pause_;
};

}  // namespace tovirel
