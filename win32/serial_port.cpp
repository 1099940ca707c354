#include "win32/serial_port.h"

#include <utility>

#include "i18n/i18n.h"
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

// What a USB adapter pulled out, or a driver that stopped answering, fails
// the calls with once the port had opened. Wine says "not ready" for a
// terminal that hung up.
bool deviceGoneError(DWORD error) {
    switch (error) {
        case ERROR_NOT_READY:
        case ERROR_BAD_COMMAND:
        case ERROR_DEVICE_REMOVED:
        case ERROR_GEN_FAILURE:
        case ERROR_ACCESS_DENIED:
        case ERROR_OPERATION_ABORTED: return true;
        default: return false;
    }
}

// The program drives DTR and RTS by hand: a handshake or flow control left
// in the port by another program would move them, or make the driver
// refuse our changes.
void driveLinesByHand(DCB& dcb) {
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fAbortOnError = FALSE;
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
    close();
    callFailure_.clear();
    const auto deviceName = deviceNameFor(portName, listed_);
    if (!deviceName) return {PortOpening::Result::NotOpened, {}};
    const std::wstring path = L"\\\\.\\" + widen(*deviceName);
    handle_ = calls_.createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return {PortOpening::Result::NotOpened, {}};
    return configure();
}

PortOpening Win32SerialPort::configure() {
    if (!readState()) return stateCallFailed("GetCommState");
    driveLinesByHand(dcb_);
    dtrOn_ = false;
    dcb_.BaudRate = kBoardLineSettings.baudRate;
    dcb_.ByteSize = kBoardLineSettings.byteSize;
    dcb_.Parity = parityCode(kBoardLineSettings.parity);
    dcb_.StopBits = stopBitsCode(kBoardLineSettings.stopBits);
    if (!calls_.setCommState(handle_, &dcb_)) return stateCallFailed("SetCommState");
    calls_.getCommTimeouts(handle_, &timeouts_);
    timeouts_ = kBoardTimeouts;
    calls_.setCommTimeouts(handle_, &timeouts_);
    return {};
}

// The error number is taken before anything else can overwrite it.
PortOpening Win32SerialPort::stateCallFailed(std::string_view call) {
    const DWORD error = calls_.lastError();
    return {PortOpening::Result::NotConfigured, i18n::text(i18n::Msg::PortStateCallFailed, call, error)};
}

void Win32SerialPort::close() {
    dtrOn_ = false;
    deviceGone_ = false;
    if (isOpen()) calls_.closeHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
}

bool Win32SerialPort::readState() {
    dcb_.DCBlength = sizeof(DCB);
    return calls_.getCommState(handle_, &dcb_) != 0;
}

// Windows' own USB modem driver passes an RTS change to the device only with
// the next DTR write, which would hold the frame's closing edge until the
// next word; writing DTR's state again changes no line on a plain UART.
void Win32SerialPort::setRts(bool on) {
    if (!isOpen()) return;
    check(calls_.escapeCommFunction(handle_, on ? SETRTS : CLRRTS), on ? "EscapeCommFunction(SETRTS)" : "EscapeCommFunction(CLRRTS)");
    writeDtr();
}

void Win32SerialPort::setDtr(bool on) {
    dtrOn_ = on;
    writeDtr();
}

void Win32SerialPort::writeDtr() {
    if (!isOpen()) return;
    check(calls_.escapeCommFunction(handle_, dtrOn_ ? SETDTR : CLRDTR),
          dtrOn_ ? "EscapeCommFunction(SETDTR)" : "EscapeCommFunction(CLRDTR)");
}

void Win32SerialPort::setBreak(bool on) {
    if (!isOpen()) return;
    if (on) {
        check(calls_.setCommBreak(handle_), "SetCommBreak");
    } else {
        check(calls_.clearCommBreak(handle_), "ClearCommBreak");
    }
}

void Win32SerialPort::check(BOOL succeeded, std::string_view call) {
    if (succeeded) return;
    const DWORD error = calls_.lastError();
    if (deviceGoneError(error)) {
        deviceGone_ = true;
        return;
    }
    if (callFailure_.empty()) callFailure_ = i18n::text(i18n::Msg::PortStateCallFailed, call, error);
}

bool Win32SerialPort::stillThere() {
    if (!isOpen()) return true;
    DWORD errors = 0;
    COMSTAT status{};
    if (calls_.clearCommError(handle_, &errors, &status)) return true;
    return !deviceGoneError(calls_.lastError());
}

LineProblem Win32SerialPort::takeLineProblem() {
    if (deviceGone_) return {LineProblem::Kind::DeviceGone, {}};
    if (callFailure_.empty()) return {};
    return {LineProblem::Kind::CallFailed, std::exchange(callFailure_, {})};
}

}  // namespace tovirel::win32
