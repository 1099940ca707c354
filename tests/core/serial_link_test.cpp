#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_port_view.h"
#include "tests/support/recording_port.h"

namespace tovirel {
namespace {

using testing_support::FakePortView;
using testing_support::RecordingPort;

class SerialLinkTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    RecordingPort port{log};
    FakePortView view;
    SerialLink link{port, view, [this] { log.push_back("pause"); }};
};

TEST_F(SerialLinkTest, WordIsFramedByRtsAndClockedByBreak) {
    link.Send24bit("101");
    const std::vector<std::string> expected{
        "RTS+", "pause",                                           //
        "DTR+", "pause", "BRK+", "pause", "BRK-", "pause",         //
        "DTR-", "pause", "BRK+", "pause", "BRK-", "pause",         //
        "DTR+", "pause", "BRK+", "pause", "BRK-", "pause",         //
        "DTR-", "RTS-",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(SerialLinkTest, EveryCharacterOtherThanOneClearsDtr) {
    link.Send24bit("1x0 ");
    std::vector<std::string> dataLevels;
    for (const std::string& event : log) {
        if (event.rfind("DTR", 0) == 0) dataLevels.push_back(event);
    }
    EXPECT_EQ(dataLevels, (std::vector<std::string>{"DTR+", "DTR-", "DTR-", "DTR-", "DTR-"}));
}

TEST_F(SerialLinkTest, LineCallAndPauseCountsFollowTheWordLength) {
    for (std::size_t length : {0u, 1u, 23u, 24u, 30u}) {
        log.clear();
        link.Send24bit(std::string(length, '1'));
        const auto count = [&](std::string_view prefix) {
            return std::count_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(count("pause"), static_cast<long>(1 + 3 * length));
        EXPECT_EQ(count("BRK+"), static_cast<long>(length));
        EXPECT_EQ(log.size() - count("pause"), 3 + 3 * length);
        EXPECT_EQ(log.front(), "RTS+");
        EXPECT_EQ(log.back(), "RTS-");
    }
}

TEST_F(SerialLinkTest, OpenConfiguresTheBoardSettingsAndClearsTheAlarm) {
    view.boxText = "COM2";
    link.OpenCOMPort();
    EXPECT_EQ(log, (std::vector<std::string>{"open COM2", "readState", "writeState", "readTimeouts", "writeTimeouts"}));
    EXPECT_EQ(port.written.baudRate, 19200u);
    EXPECT_EQ(port.written.byteSize, 8);
    EXPECT_EQ(port.written.parity, Parity::None);
    EXPECT_EQ(port.written.stopBits, StopBits::Two);
    EXPECT_EQ(port.timeouts.readIntervalTimeout, 4u);
    EXPECT_EQ(port.timeouts.readTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(port.timeouts.readTotalTimeoutConstant, 2000u);
    EXPECT_EQ(port.timeouts.writeTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(port.timeouts.writeTotalTimeoutConstant, 5000u);
    EXPECT_EQ(view.label, "Порт");
    EXPECT_FALSE(view.labelAlarm);
    EXPECT_FALSE(view.notOpenVisible);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(SerialLinkTest, DeviceNamesAreOnlyPlainNames) {
    struct Case {
        const char* boxText;
        const char* device;  // nullptr: never opened
    };
    const Case cases[] = {
        {"COM1", "COM1"}, {"COM13", "COM13"}, {"COM3:", "COM3"}, {"C", "C"},
        {"", nullptr},    {":", nullptr},     {"COM3::", nullptr}, {"..\\x", nullptr},
        {"C:\\x", nullptr}, {"COM 1", nullptr}, {"\\\\.\\COM1", nullptr}, {"COM1\n", nullptr},
        {"Порт", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxText);
        log.clear();
        view.messages.clear();
        view.boxText = c.boxText;
        link.OpenCOMPort();
        if (c.device == nullptr) {
            EXPECT_TRUE(log.empty()) << "nothing may be opened";
            EXPECT_EQ(view.messages, std::vector<std::string>{missingPortMessage(c.boxText)});
        } else {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), std::string("open ") + c.device);
        }
    }
}

TEST_F(SerialLinkTest, MissingPortNamesTheWholeBoxTextAndRaisesTheAlarm) {
    port.opens = false;
    for (const std::string text : {"COM13", ""}) {
        view.messages.clear();
        view.boxText = text;
        link.OpenCOMPort();
        EXPECT_EQ(view.messages, std::vector<std::string>{"Порт " + text + " отсутствует, или занят!"});
        EXPECT_EQ(view.label, "Порт ?!!!");
        EXPECT_TRUE(view.labelAlarm);
        EXPECT_TRUE(view.notOpenVisible);
    }
    EXPECT_EQ(view.messages.back(), "Порт  отсутствует, или занят!");
}

TEST_F(SerialLinkTest, StateCallFailuresReportTheErrorAndLeaveTheLabels) {
    struct Case {
        bool readWorks;
        bool writeWorks;
        const char* message;
    };
    const Case cases[] = {
        {false, true, "GetCommState failed with error 5"},
        {true, false, "SetCommState failed with error 5"},
    };
    for (const Case& c : cases) {
        log.clear();
        view.messages.clear();
        view.notOpenVisible = true;
        port.readStateWorks = c.readWorks;
        port.writeStateWorks = c.writeWorks;
        port.error = 5;
        link.OpenCOMPort();
        EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(view.notOpenVisible);
        EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 0) << "the handle stays open";
        EXPECT_EQ(std::count(log.begin(), log.end(), "writeTimeouts"), 0);
    }
}

TEST_F(SerialLinkTest, PortChangeClosesAndReopensWithoutSending) {
    view.boxText = "COM4";
    link.CBChange();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "close");
    EXPECT_EQ(log[1], "open COM4");
    EXPECT_EQ(std::count(log.begin(), log.end(), "RTS+"), 0);
}

TEST(LineHold, HoldsAtLeastTheMinimum) {
    const auto start = std::chrono::steady_clock::now();
    holdLineState();
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLineHoldTime);
}

}  // namespace
}  // namespace tovirel
