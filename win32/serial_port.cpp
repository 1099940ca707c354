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
bool Win32SerialPort::open(const std::string& deviceName) {
    const std::wstring path = L"\\\\.\\" + widen(deviceName);
    hPort = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return hPort != INVALID_HANDLE_VALUE;
}

void Win32SerialPort::close() {
    CloseHandle(hPort);
    hPort = nullptr;
}

bool Win32SerialPort::readState() {
    PortDcb.DCBlength = sizeof(DCB);
    if (GetCommState(hPort, &PortDcb)) return true;
    lastError_ = GetLastError();
    return false;
}

bool Win32SerialPort::writeState(const LineSettings& settings) {
    PortDcb.BaudRate = settings.baudRate;
    PortDcb.ByteSize = settings.byteSize;
    PortDcb.Parity = parityCode(settings.parity);
    PortDcb.StopBits = stopBitsCode(settings.stopBits);
    if (SetCommState(hPort, &PortDcb)) return true;
    lastError_ = GetLastError();
    return false;
}

bool Win32SerialPort::readTimeouts() { return GetCommTimeouts(hPort, &PortTimeouts) != 0; }

bool Win32SerialPort::writeTimeouts(const tovirel::PortTimeouts& timeouts) {
    PortTimeouts.ReadIntervalTimeout = timeouts.readIntervalTimeout;
    PortTimeouts.ReadTotalTimeoutMultiplier = timeouts.readTotalTimeoutMultiplier;
    PortTimeouts.ReadTotalTimeoutConstant = timeouts.readTotalTimeoutConstant;
    PortTimeouts.WriteTotalTimeoutMultiplier = timeouts.writeTotalTimeoutMultiplier;
    PortTimeouts.WriteTotalTimeoutConstant = timeouts.writeTotalTimeoutConstant;
    return SetCommTimeouts(hPort, &PortTimeouts) != 0;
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
