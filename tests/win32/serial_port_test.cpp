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
        EXPECT_EQ(view.label, portFailedCaption());
        EXPECT_TRUE(view.notOpenVisible);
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

TEST_F(PtyPort, OpensConfiguresAndKeepsTheOtherSettings) {
    const DCB before = readDcbDirectly();
    Win32SerialPort port;
    FakePortView view;
    view.label = portFailedCaption();
    SerialLink link(port, view);
    view.boxText = portName;

    link.openPort();

    EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    EXPECT_EQ(view.label, portCaption());
    EXPECT_FALSE(view.labelAlarm);
    EXPECT_FALSE(view.notOpenVisible);
    ASSERT_TRUE(port.readState());
    const DCB& after = port.state();
    EXPECT_EQ(after.BaudRate, 19200u);
    EXPECT_EQ(after.ByteSize, 8);
    EXPECT_EQ(after.Parity, NOPARITY);
    EXPECT_EQ(after.StopBits, TWOSTOPBITS);
    EXPECT_EQ(after.fBinary, before.fBinary);
    EXPECT_EQ(after.fOutxCtsFlow, before.fOutxCtsFlow);
    EXPECT_EQ(after.fOutX, before.fOutX);
    EXPECT_EQ(after.fInX, before.fInX);
    EXPECT_EQ(after.XonChar, before.XonChar);
    EXPECT_EQ(after.XoffChar, before.XoffChar);
    link.sendWord("000001111010100011001001");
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
    EXPECT_TRUE(view.labelAlarm);
    EXPECT_TRUE(view.notOpenVisible);

    view.boxText = portName + ":";
    link.reopenPort();
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.label, portCaption());
    EXPECT_FALSE(view.labelAlarm);
    EXPECT_FALSE(view.notOpenVisible);
}

}  // namespace
}  // namespace tovirel::win32
