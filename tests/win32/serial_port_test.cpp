#include "win32/serial_port.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/fake_port_view.h"

namespace tovirel::win32 {
namespace {

using testing_support::FakePortView;

TEST(Win32SerialPort, MissingPortTakesTheMissingPortPath) {
    Win32SerialPort port;
    FakePortView view;
    SerialLink link(port, view);
    for (const char* boxText : {"COM250", "COM9:", "NUL..", ""}) {
        view.messages.clear();
        view.boxText = boxText;
        link.openPort();
        EXPECT_EQ(view.messages, std::vector<std::string>{missingPortMessage(boxText)});
        EXPECT_NE(view.state(), PortState::Open);
    }
}

TEST(Win32SerialPort, WordsWithNoOpenPortChangeNothingAndReportNothing) {
    Win32SerialPort port;
    FakePortView view;
    SerialLink link(port, view);
    link.sendWord("000001111010100011001001");
    view.boxText = "COM250";
    link.openPort();
    link.sendWord("101");
    EXPECT_EQ(view.messages.size(), 1u);
}

// A pseudo-terminal stands in for the port; the test runner links it into
// the Wine prefix under the name given in TOVIREL_PTY_PORT.
class PtyPort : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("TOVIREL_PTY_PORT");
        if (name == nullptr) GTEST_SKIP() << "run through scripts/with-pty-port";
        portName = name;
    }

    DCB readDcbDirectly() {
        const std::wstring path = L"\\\\.\\" + std::wstring(portName.begin(), portName.end());
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(GetCommState(handle, &dcb));
        CloseHandle(handle);
        return dcb;
    }

    std::string portName;
};

// The lines are the program's alone: any handshake another program left
// in the port would move them or make the driver refuse our changes.
TEST_F(PtyPort, OpensConfiguresAndDrivesTheLinesByHand) {
    const DCB before = readDcbDirectly();
    Win32SerialPort port;
    FakePortView view;
    SerialLink link(port, view);
    view.boxText = portName;

    link.openPort();

    EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    EXPECT_EQ(view.state(), PortState::Open);
    EXPECT_TRUE(view.ticking) << "Windows tells a removed device only to a call: looked at once a second";
    ASSERT_TRUE(port.readState());
    const DCB& after = port.state();
    EXPECT_EQ(after.BaudRate, 19200u);
    EXPECT_EQ(after.ByteSize, 8);
    EXPECT_EQ(after.Parity, NOPARITY);
    EXPECT_EQ(after.StopBits, TWOSTOPBITS);
    // Wine keeps only what the terminal's settings hold: the flow controls,
    // not the DTR and RTS modes, which the calls test checks as they are set.
    EXPECT_EQ(after.fOutxCtsFlow, FALSE);
    EXPECT_EQ(after.fOutX, FALSE);
    EXPECT_EQ(after.fInX, FALSE);
    EXPECT_EQ(after.XonChar, before.XonChar);
    EXPECT_EQ(after.XoffChar, before.XoffChar);
    EXPECT_TRUE(port.stillThere());
}

// A pseudo-terminal has no modem lines, which Wine reports as "not
// supported": no unplug, but no word either, and the user hears why once.
TEST_F(PtyPort, LineCallsNotSupportedAreToldOnceAndAreNoUnplug) {
    Win32SerialPort port;
    FakePortView view;
    SerialLink link(port, view, [] {});
    view.boxText = portName;
    link.openPort();
    EXPECT_FALSE(link.sendWord("101"));
    EXPECT_FALSE(link.sendWord("101"));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages.front().find("EscapeCommFunction("), std::string::npos) << view.messages.front();
    EXPECT_NE(view.messages.front().find(std::to_string(ERROR_NOT_SUPPORTED)), std::string::npos);
    EXPECT_EQ(view.state(), PortState::Open);
    EXPECT_TRUE(port.stillThere());
}

TEST_F(PtyPort, BoxChangesReopenAndMoveTheAlarm) {
    Win32SerialPort port;
    FakePortView view;
    SerialLink link(port, view);
    view.boxText = portName;
    link.openPort();

    view.boxText = "COM250";
    link.reopenPort();
    EXPECT_EQ(view.messages, std::vector<std::string>{missingPortMessage("COM250")});
    EXPECT_EQ(view.state(), PortState::NotOpen);

    view.boxText = portName + ":";
    link.reopenPort();
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.state(), PortState::Open);
}

}  // namespace
}  // namespace tovirel::win32
