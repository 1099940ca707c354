#include "win32/serial_port.h"

#include <cctype>

#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

BYTE parityCode(Parity parity) {
    switch (parity) {
        case Parity::Odd: return ODDPARITY;
        case Parity::Even: return EVENPARITY;
        case Parity::Mark: return MARKPARITY;
        case Parity::Space: return SPACEPARITY;
        case Parity::None: break;
    }
    return NOPARITY;
}

BYTE stopBitsCode(StopBits stopBits) {
    switch (stopBits) {
        case StopBits::OneAndHalf: return ONE5STOPBITS;
        case StopBits::Two: return TWOSTOPBITS;
        case StopBits::One: break;
    }
    return ONESTOPBIT;
}

PortOpening stateCallFailed(std::string_view call) {
    return {PortOpening::Result::NotConfigured, std::string(call) + " failed with error " + std::to_string(GetLastError())};
}

}  // namespace

std::optional<std::string> deviceNameFor(std::string_view portBoxText) {
    std::string_view name = portBoxText;
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return std::string(name);
}

// The device namespace lets COM10 and above reach their own ports.
PortOpening Win32SerialPort::open(std::string_view portName) {
    const auto deviceName = deviceNameFor(portName);
    if (!deviceName) return {PortOpening::Result::NotOpened, {}};
    const std::wstring path = L"\\\\.\\" + widen(*deviceName);
    hPort = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hPort == INVALID_HANDLE_VALUE) return {PortOpening::Result::NotOpened, {}};
    return configure();
}

PortOpening Win32SerialPort::configure() {
    if (!readState()) return stateCallFailed("GetCommState");
    PortDcb.BaudRate = kBoardLineSettings.baudRate;
    PortDcb.ByteSize = kBoardLineSettings.byteSize;
    PortDcb.Parity = parityCode(kBoardLineSettings.parity);
    PortDcb.StopBits = stopBitsCode(kBoardLineSettings.stopBits);
    if (!SetCommState(hPort, &PortDcb)) return stateCallFailed("SetCommState");
    GetCommTimeouts(hPort, &PortTimeouts);
    PortTimeouts = kBoardTimeouts;
    SetCommTimeouts(hPort, &PortTimeouts);
    return {};
}

void Win32SerialPort::close() {
    CloseHandle(hPort);
    hPort = nullptr;
}

bool Win32SerialPort::readState() {
    PortDcb.DCBlength = sizeof(DCB);
    return GetCommState(hPort, &PortDcb) != 0;
}

void Win32SerialPort::setRts(bool on) { EscapeCommFunction(hPort, on ? SETRTS : CLRRTS); }

void Win32SerialPort::setDtr(bool on) { EscapeCommFunction(hPort, on ? SETDTR : CLRDTR); }

void Win32SerialPort::setBreak(bool on) {
    if (on) {
        SetCommBreak(hPort);
    } else {
        ClearCommBreak(hPort);
    }
}

}  // namespace tovirel::win32
