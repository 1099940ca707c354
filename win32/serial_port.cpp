#include "win32/serial_port.h"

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

}  // namespace

// The device namespace lets COM10 and above reach their own ports.
PortOpening Win32SerialPort::open(std::string_view portName) {
    dtrOn_ = false;
    const auto deviceName = deviceNameFor(portName, listed_);
    if (!deviceName) return {PortOpening::Result::NotOpened, {}};
    const std::wstring path = L"\\\\.\\" + widen(*deviceName);
    hPort = calls_.createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hPort == INVALID_HANDLE_VALUE) return {PortOpening::Result::NotOpened, {}};
    return configure();
}

PortOpening Win32SerialPort::configure() {
    if (!readState()) return stateCallFailed("GetCommState");
    dtrOn_ = PortDcb.fDtrControl == DTR_CONTROL_ENABLE;
    PortDcb.BaudRate = kBoardLineSettings.baudRate;
    PortDcb.ByteSize = kBoardLineSettings.byteSize;
    PortDcb.Parity = parityCode(kBoardLineSettings.parity);
    PortDcb.StopBits = stopBitsCode(kBoardLineSettings.stopBits);
    if (!calls_.setCommState(hPort, &PortDcb)) return stateCallFailed("SetCommState");
    calls_.getCommTimeouts(hPort, &PortTimeouts);
    PortTimeouts = kBoardTimeouts;
    calls_.setCommTimeouts(hPort, &PortTimeouts);
    return {};
}

// The error number is taken before anything else can overwrite it.
PortOpening Win32SerialPort::stateCallFailed(std::string_view call) {
    const DWORD error = calls_.lastError();
    return {PortOpening::Result::NotConfigured, std::string(call) + " failed with error " + std::to_string(error)};
}

void Win32SerialPort::close() {
    calls_.closeHandle(hPort);
    hPort = nullptr;
    dtrOn_ = false;
}

bool Win32SerialPort::readState() {
    PortDcb.DCBlength = sizeof(DCB);
    return calls_.getCommState(hPort, &PortDcb) != 0;
}

// Windows' own USB modem driver passes an RTS change to the device only with
// the next DTR write, which would hold the frame's closing edge until the
// next word; writing DTR's state again changes no line on a plain UART.
void Win32SerialPort::setRts(bool on) {
    calls_.escapeCommFunction(hPort, on ? SETRTS : CLRRTS);
    writeDtr();
}

void Win32SerialPort::setDtr(bool on) {
    dtrOn_ = on;
    writeDtr();
}

void Win32SerialPort::writeDtr() { calls_.escapeCommFunction(hPort, dtrOn_ ? SETDTR : CLRDTR); }

void Win32SerialPort::setBreak(bool on) {
    if (on) {
        calls_.setCommBreak(hPort);
    } else {
        calls_.clearCommBreak(hPort);
    }
}

}  // namespace tovirel::win32
