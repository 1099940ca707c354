#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fake_port_view.h"
#include "tests/support/pinned_language.h"
#include "tests/support/recording_port.h"

namespace tovirel {
namespace {

using testing_support::FakePortView;
using testing_support::RecordingPort;

class SerialLinkTest : public ::testing::Test {
protected:
    const testing_support::PinnedLanguage russian{i18n::Language::ru};
    std::vector<std::string> log;
    RecordingPort port{log};
    FakePortView view;
    SerialLink link{port, view, [this] { log.push_back("pause"); }};
};

TEST_F(SerialLinkTest, WordIsFramedByRtsAndClockedByBreak) {
    link.sendWord("101");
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
    link.sendWord("1x0 ");
    std::vector<std::string> dataLevels;
    for (const std::string& event : log) {
        if (event.rfind("DTR", 0) == 0) dataLevels.push_back(event);
    }
    EXPECT_EQ(dataLevels, (std::vector<std::string>{"DTR+", "DTR-", "DTR-", "DTR-", "DTR-"}));
}

TEST_F(SerialLinkTest, LineCallAndPauseCountsFollowTheWordLength) {
    for (std::size_t length : {0u, 1u, 23u, 24u, 30u}) {
        log.clear();
        link.sendWord(std::string(length, '1'));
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

TEST_F(SerialLinkTest, OpenedPortClearsTheAlarm) {
    view.boxText = "COM2";
    view.labelAlarm = true;
    link.openPort();
    EXPECT_EQ(log, std::vector<std::string>{"open COM2"});
    EXPECT_EQ(view.label, "Порт");
    EXPECT_FALSE(view.labelAlarm);
    EXPECT_FALSE(view.notOpenVisible);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(SerialLinkTest, PortNotOpenedRaisesTheAlarmWithThePlatformsWordsOrTheMissingPortText) {
    struct Case {
        const char* boxText;
        const char* platformMessage;
        std::string shown;
    };
    const Case cases[] = {
        {"COM13", "", "Порт COM13 отсутствует, или занят!"},
        {"", "", "Порт  отсутствует, или занят!"},
        {"/dev/ttyS0", "no access", "no access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxText);
        view.messages.clear();
        view.boxText = c.boxText;
        port.opening = {PortOpening::Result::NotOpened, c.platformMessage};
        link.openPort();
        EXPECT_EQ(view.messages, std::vector<std::string>{c.shown});
        EXPECT_EQ(view.label, "Порт ?!!!");
        EXPECT_TRUE(view.labelAlarm);
        EXPECT_TRUE(view.notOpenVisible);
    }
}

TEST_F(SerialLinkTest, SetupRefusedIsReportedAndLeavesTheLabels) {
    view.notOpenVisible = true;
    port.opening = {PortOpening::Result::NotConfigured, "GetCommState failed with error 5"};
    link.openPort();
    EXPECT_EQ(view.messages, std::vector<std::string>{"GetCommState failed with error 5"});
    EXPECT_TRUE(view.notOpenVisible);
    EXPECT_EQ(view.label, "Порт");
    EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 0) << "the port stays open";
}

TEST_F(SerialLinkTest, ALineProblemIsToldAfterTheWordIsOut) {
    port.lineProblem = {LineProblem::Kind::BreakRefused, "cannot clock"};
    link.sendWord("1");
    EXPECT_EQ(log.back(), "RTS-");
    EXPECT_EQ(view.messages, std::vector<std::string>{"cannot clock"});
    link.sendWord("1");
    EXPECT_EQ(view.messages.size(), 1u);
}

TEST_F(SerialLinkTest, PortChangeClosesAndReopensWithoutSending) {
    view.boxText = "COM4";
    link.reopenPort();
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
