// The Windows port's comm calls, checked one by one through a recording fake.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "tests/support/fake_port_view.h"
#include "tests/support/pinned_language.h"
#include "tests/support/serial_port_cases.h"
#include "tests/win32/recording_comm_calls.h"
#include "win32/serial_port.h"

namespace tovirel::win32 {
namespace {

using tovirel::testing_support::FakePortView;
using tovirel::testing_support::PinnedLanguage;
using testing_support::FixedSerialPorts;
using testing_support::RecordingCommCalls;
using Log = std::vector<std::string>;

// A port as some other program left it: nothing the board wants.
DCB foreignState(DWORD dtrControl) {
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = 9600;
    dcb.fBinary = TRUE;
    dcb.fParity = TRUE;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fDtrControl = dtrControl;
    dcb.fOutX = TRUE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = '?';
    dcb.EofChar = 0x1A;
    dcb.EvtChar = '#';
    return dcb;
}

class PortCalls : public ::testing::Test {
protected:
    PortCalls() { calls.portState = foreignState(DTR_CONTROL_DISABLE); }

    PortOpening openAndForget(std::string_view name) {
        const PortOpening opening = port.open(name);
        calls.log.clear();
        return opening;
    }

    RecordingCommCalls calls;
    FixedSerialPorts listed;
    Win32SerialPort port{calls, listed};
    FakePortView view;
};

TEST_F(PortCalls, OpensTheDeviceForReadAndWriteUnsharedAndExisting) {
    const PortOpening opening = port.open("com3:");

    EXPECT_EQ(opening.result, PortOpening::Result::Ready);
    EXPECT_EQ(calls.log, (Log{"CreateFile", "GetCommState", "SetCommState", "GetCommTimeouts", "SetCommTimeouts"}));
    EXPECT_EQ(calls.openedPath, L"\\\\.\\COM3");
    EXPECT_EQ(calls.access, DWORD{GENERIC_READ | GENERIC_WRITE});
    EXPECT_EQ(calls.shareMode, 0u);
    EXPECT_EQ(calls.security, nullptr);
    EXPECT_EQ(calls.disposition, DWORD{OPEN_EXISTING});
    EXPECT_EQ(calls.flags, 0u);
    EXPECT_EQ(calls.templateFile, nullptr);
}

// The lines are driven by hand: a handshake or flow control another program
// left would move them, or make the driver refuse SETRTS and keep the frame
// line still. Every other field stays as the port had it.
TEST_F(PortCalls, SetsTheBoardsLineSettingsClearsTheHandshakesAndKeepsEveryOtherField) {
    calls.portState = foreignState(DTR_CONTROL_HANDSHAKE);
    calls.portState.fRtsControl = RTS_CONTROL_HANDSHAKE;
    calls.portState.fOutxDsrFlow = TRUE;
    calls.portState.fDsrSensitivity = TRUE;
    calls.portState.fInX = TRUE;
    calls.portState.fAbortOnError = TRUE;
    port.open("COM3");

    EXPECT_EQ(calls.dcbLengthGiven, sizeof(DCB));
    ASSERT_TRUE(calls.stateSet);
    DCB expected = calls.portState;
    expected.BaudRate = 19200;
    expected.ByteSize = 8;
    expected.Parity = NOPARITY;
    expected.StopBits = TWOSTOPBITS;
    expected.fOutxCtsFlow = FALSE;
    expected.fOutxDsrFlow = FALSE;
    expected.fDsrSensitivity = FALSE;
    expected.fDtrControl = DTR_CONTROL_DISABLE;
    expected.fRtsControl = RTS_CONTROL_DISABLE;
    expected.fOutX = FALSE;
    expected.fInX = FALSE;
    expected.fAbortOnError = FALSE;
    EXPECT_EQ(calls.stateSet->BaudRate, 19200u);
    EXPECT_EQ(calls.stateSet->ByteSize, 8);
    EXPECT_EQ(calls.stateSet->Parity, NOPARITY);
    EXPECT_EQ(calls.stateSet->StopBits, TWOSTOPBITS);
    EXPECT_EQ(std::memcmp(&*calls.stateSet, &expected, sizeof(DCB)), 0) << "a field the board does not need changed";
}

TEST_F(PortCalls, SetsTheBoardsTimeouts) {
    port.open("COM3");

    ASSERT_TRUE(calls.timeoutsSet);
    EXPECT_EQ(calls.timeoutsSet->ReadIntervalTimeout, 4u);
    EXPECT_EQ(calls.timeoutsSet->ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(calls.timeoutsSet->ReadTotalTimeoutConstant, 2000u);
    EXPECT_EQ(calls.timeoutsSet->WriteTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(calls.timeoutsSet->WriteTotalTimeoutConstant, 5000u);
}

TEST_F(PortCalls, RefusedSetupsNameTheCallAndTheSystemsErrorNumberInTheUsersLanguage) {
    struct Case {
        i18n::Language language;
        bool getFails;
        bool setFails;
        DWORD error;
        const char* message;
        Log log;
    };
    const Case cases[] = {
        {i18n::Language::en, true, false, 31, "GetCommState failed with error 31",
         {"CreateFile", "GetCommState", "GetLastError"}},
        {i18n::Language::en, false, true, 1167, "SetCommState failed with error 1167",
         {"CreateFile", "GetCommState", "SetCommState", "GetLastError"}},
        {i18n::Language::en, true, false, 4294967295u, "GetCommState failed with error 4294967295",
         {"CreateFile", "GetCommState", "GetLastError"}},
        {i18n::Language::ru, false, true, 1167, "SetCommState: ошибка 1167",
         {"CreateFile", "GetCommState", "SetCommState", "GetLastError"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const PinnedLanguage pinned{c.language};
        port.close();
        calls.log.clear();
        calls.getStateFails = c.getFails;
        calls.setStateFails = c.setFails;
        calls.error = c.error;

        const PortOpening opening = port.open("COM3");

        EXPECT_EQ(opening.result, PortOpening::Result::NotConfigured);
        EXPECT_EQ(opening.message, c.message);
        EXPECT_EQ(calls.log, c.log) << "the port stays open, its setup stops";
    }
}

TEST_F(PortCalls, APortThatWillNotOpenTakesTheMissingPortPath) {
    calls.openFails = true;

    const PortOpening opening = port.open("COM3");

    EXPECT_EQ(opening.result, PortOpening::Result::NotOpened);
    EXPECT_EQ(opening.message, "");
    EXPECT_EQ(calls.log, Log{"CreateFile"});
}

TEST_F(PortCalls, NamesThatAreNoSerialPortReachNoCall) {
    listed.listed = {"CNCA0"};
    for (const char* name : {"NUL", "CON", "LPT1", "PhysicalDrive0", "AUX", "PRN", "C", "COM0", "COM256", "CNCB0",
                             "\\\\.\\COM1", "COM1\\..\\NUL", ""}) {
        SCOPED_TRACE(name);
        calls.log.clear();

        const PortOpening opening = port.open(name);

        EXPECT_EQ(opening.result, PortOpening::Result::NotOpened);
        EXPECT_EQ(opening.message, "");
        EXPECT_EQ(calls.log, Log{});
    }
}

TEST_F(PortCalls, ListedPortsAreOpenedByTheirListedName) {
    listed.listed = {"CNCA0"};

    port.open("cnca0");

    EXPECT_EQ(calls.openedPath, L"\\\\.\\CNCA0");
}

// RTS changes are followed by DTR written again at its current state, so a
// modem driver that sends RTS only with DTR sends it at once. The open
// lowered DTR, however the port had it.
TEST_F(PortCalls, TheWord101DrivesEachLineByItsOwnCall) {
    struct Case {
        DWORD dtrAtOpen;
        const char* dtrRewrittenAtFrameStart;
    };
    const Case cases[] = {{DTR_CONTROL_DISABLE, "CLRDTR"}, {DTR_CONTROL_ENABLE, "CLRDTR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dtrAtOpen);
        calls.portState = foreignState(c.dtrAtOpen);
        openAndForget("COM3");
        SerialLink link(port, view, [this] { calls.log.push_back("pause"); });

        link.sendWord("101");

        const Log expected = {
            "SETRTS", c.dtrRewrittenAtFrameStart, "pause",
            "SETDTR", "pause", "SetCommBreak", "pause", "ClearCommBreak", "pause",
            "CLRDTR", "pause", "SetCommBreak", "pause", "ClearCommBreak", "pause",
            "SETDTR", "pause", "SetCommBreak", "pause", "ClearCommBreak", "pause",
            "CLRDTR", "CLRRTS", "CLRDTR",
        };
        EXPECT_EQ(calls.log, expected);
        EXPECT_TRUE(view.messages.empty());
    }
}

TEST_F(PortCalls, RtsRewritesTheDtrStateLastSet) {
    openAndForget("COM3");
    port.setDtr(true);
    port.setRts(false);
    port.setDtr(false);
    port.setRts(true);

    EXPECT_EQ(calls.log, (Log{"SETDTR", "CLRRTS", "SETDTR", "CLRDTR", "SETRTS", "CLRDTR"}));
}

TEST_F(PortCalls, ChangingThePortClosesTheOpenHandleFirst) {
    SerialLink link(port, view);
    view.boxText = "COM3";
    link.openPort();
    calls.log.clear();

    view.boxText = "COM4";
    link.reopenPort();
    EXPECT_EQ(calls.log,
              (Log{"CloseHandle", "CreateFile", "GetCommState", "SetCommState", "GetCommTimeouts", "SetCommTimeouts"}));
    EXPECT_EQ(calls.openedPath, L"\\\\.\\COM4");

    calls.log.clear();
    view.boxText = "NUL";
    link.reopenPort();
    EXPECT_EQ(calls.log, Log{"CloseHandle"});
    EXPECT_EQ(view.messages, std::vector<std::string>{missingPortMessage("NUL")});
}

struct Win32Port {
    static constexpr const char* kPresent = "COM3";
    SerialPort& port() { return *port_; }
    void refuseOpen() { comm.openFails = true; }
    void refuseSetup() { comm.setStateFails = true; }
    void destroyPort() { port_.reset(); }
    int held() const { return comm.heldHandles; }
    int strayCloses() const { return comm.strayCloses; }
    std::size_t calls() const { return comm.log.size(); }

    RecordingCommCalls comm;
    FixedSerialPorts listed;
    std::optional<Win32SerialPort> port_{std::in_place, comm, listed};
};

}  // namespace
}  // namespace tovirel::win32

namespace tovirel::testing_support {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, SerialPortContract, win32::Win32Port);
}  // namespace tovirel::testing_support
