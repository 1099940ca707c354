#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// Never opened, not opened, or closed after a loss: no line moves and no
// hold is waited out, and the word counts as not sent.
TEST_F(SerialLinkTest, AWordThatReachesNoPortCostsNoPause) {
    struct Case {
        const char* name;
        std::function<void()> leavePortClosed;
    };
    const Case cases[] = {
        {"never opened", [&] { port.opened = false; }},
        {"not opened", [&] {
             port.opening = {PortOpening::Result::NotOpened, {}};
             link.openPort();
         }},
        {"lost", [&] {
             port.opening = {};
             link.openPort();
             port.gone();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.leavePortClosed();
        ASSERT_FALSE(port.isOpen());
        log.clear();
        EXPECT_FALSE(link.sendWord("000001111010100011001001"));
        EXPECT_EQ(log, std::vector<std::string>{});
    }
}

TEST_F(SerialLinkTest, AnOpenedPortIsOpenAndToldNothing) {
    view.boxText = "COM2";
    link.openPort();
    EXPECT_EQ(log, std::vector<std::string>{"open COM2"});
    EXPECT_EQ(view.state(), PortState::Open);
    EXPECT_TRUE(view.messages.empty());
}

// A port that says when its device goes (its event loop watches it) needs
// no look once a second; one that cannot say is looked at.
TEST_F(SerialLinkTest, AnOpenPortIsLookedAtOnceASecondOnlyWhenItCannotTellOfALoss) {
    for (const bool tells : {true, false}) {
        SCOPED_TRACE(tells);
        RecordingPort watchedPort{log};
        watchedPort.tellsWhenGone = tells;
        FakePortView watchedView;
        SerialLink watchedLink{watchedPort, watchedView, [] {}};
        watchedLink.openPort();
        EXPECT_EQ(watchedView.ticking, !tells);
    }
}

TEST_F(SerialLinkTest, APortNotOpenedIsToldOnceInThePlatformsWordsOrTheMissingPortText) {
    struct Case {
        const char* boxText;
        PortOpening::Result result;
        const char* platformMessage;
        const char* shown;
        PortState state;
    };
    const Case cases[] = {
        {"COM13", PortOpening::Result::NotOpened, "", "Порт COM13 отсутствует, или занят!", PortState::NotOpen},
        {"", PortOpening::Result::NotOpened, "", "Порт  отсутствует, или занят!", PortState::NotChosen},
        {"/dev/ttyS0", PortOpening::Result::NotOpened, "no access", "no access", PortState::NotOpen},
        {"COM5", PortOpening::Result::NotConfigured, "GetCommState failed with error 5",
         "GetCommState failed with error 5", PortState::NotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxText);
        view.messages.clear();
        log.clear();
        view.boxText = c.boxText;
        port.opening = {c.result, c.platformMessage};
        link.openPort();
        EXPECT_EQ(view.messages, std::vector<std::string>{c.shown});
        EXPECT_EQ(view.state(), c.state);
        EXPECT_FALSE(port.isOpen()) << "a port that refused its setup would lose every word";
        EXPECT_EQ(view.ticking, c.state == PortState::NotOpen) << "only a named port is looked for";
        EXPECT_FALSE(link.canSend());
    }
}

// Missing at start, or refusing its setup: looked for once a second,
// quietly, until it opens and sets up; then it gets the word on show.
TEST_F(SerialLinkTest, APortNotOpenAtStartIsLookedForUntilItOpensAndSetsUp) {
    int wordsOnShow = 0;
    link.onPortReady([&] { ++wordsOnShow; });
    port.opening = {PortOpening::Result::NotOpened, {}};
    link.openPortAtStart();
    const PortOpening tries[] = {
        {PortOpening::Result::NotOpened, {}},
        {PortOpening::Result::NotConfigured, "tcsetattr failed with error 5 (Input/output error)"},
    };
    for (const PortOpening& opening : tries) {
        port.opening = opening;
        link.tick();
        EXPECT_EQ(view.state(), PortState::NotOpen);
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(view.ticking);
    }
    EXPECT_EQ(wordsOnShow, 0);
    port.opening = {};
    link.tick();
    EXPECT_EQ(view.state(), PortState::Open);
    EXPECT_EQ(wordsOnShow, 1);
    EXPECT_EQ(view.messages.size(), 1u) << "told at start, never at a try";
    EXPECT_EQ(std::count(log.begin(), log.end(), "open COM1"), 4);
}

TEST_F(SerialLinkTest, TheWordOnShowGoesOutWhenThePortOpensAtStartButNotAtTheUsersChoice) {
    int wordsOnShow = 0;
    link.onPortReady([&] { ++wordsOnShow; });
    link.openPortAtStart();
    EXPECT_EQ(wordsOnShow, 1);
    view.boxText = "COM4";
    link.reopenPort();
    link.openPort();
    EXPECT_EQ(wordsOnShow, 1);
}

// However the loss shows, it is told once, and the port found again gets
// the word on show without a message.
TEST_F(SerialLinkTest, ALostPortIsToldOnceAndFoundAgain) {
    struct Case {
        const char* name;
        std::function<void()> lose;
    };
    const Case cases[] = {
        {"a word fails", [&] {
             port.lineProblem = {LineProblem::Kind::DeviceGone, {}};
             EXPECT_FALSE(link.sendWord("1"));
         }},
        {"the port tells", [&] { port.gone(); }},
        {"a look finds it gone", [&] {
             port.deviceThere = false;
             link.tick();
             port.deviceThere = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int wordsOnShow = 0;
        link.onPortReady([&] { ++wordsOnShow; });
        view.messages.clear();
        port.opening = {};
        link.openPort();
        c.lose();
        EXPECT_EQ(view.state(), PortState::Lost);
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(view.messages, std::vector<std::string>{"Порт COM1 отключён или не отвечает."});
        EXPECT_FALSE(link.canSend());
        port.opening = {PortOpening::Result::NotOpened, {}};
        link.tick();
        EXPECT_EQ(view.state(), PortState::Lost);
        port.opening = {};
        link.tick();
        EXPECT_EQ(view.state(), PortState::Open);
        EXPECT_EQ(wordsOnShow, 1);
        EXPECT_EQ(view.messages.size(), 1u);
    }
}

TEST_F(SerialLinkTest, AFailingLineCallIsToldOnceAndTheWordCountsAsNotSent) {
    link.openPort();
    for (const LineProblem::Kind kind : {LineProblem::Kind::BreakRefused, LineProblem::Kind::CallFailed}) {
        view.messages.clear();
        port.lineProblem = {kind, "refused"};
        EXPECT_FALSE(link.sendWord("1"));
        EXPECT_EQ(log.back(), "RTS-") << "the word is clocked out whole first";
        port.lineProblem = {kind, ""};
        EXPECT_FALSE(link.sendWord("1"));
        EXPECT_EQ(view.messages, std::vector<std::string>{"refused"});
        EXPECT_EQ(view.state(), PortState::Open) << "no unplug";
        EXPECT_TRUE(link.sendWord("1"));
    }
}

// The port reports a problem at every word; the user hears of each kind once
// per port opened, or tried: lowering the lines of a port then found busy
// may have been refused too.
TEST_F(SerialLinkTest, EachKindOfLineProblemIsToldOncePerPortOpened) {
    using enum LineProblem::Kind;
    const auto sendMeeting = [&](LineProblem::Kind kind, const char* message) {
        port.lineProblem = {kind, message};
        link.sendWord("1");
    };
    link.openPort();
    sendMeeting(CallFailed, "TIOCMBIC refused");
    sendMeeting(CallFailed, "TIOCMBIS refused");
    sendMeeting(BreakRefused, "no break");
    sendMeeting(BreakRefused, "no break");
    EXPECT_EQ(view.messages, (std::vector<std::string>{"TIOCMBIC refused", "no break"}));

    view.messages.clear();
    link.reopenPort();
    sendMeeting(BreakRefused, "no break");
    EXPECT_EQ(view.messages, std::vector<std::string>{"no break"}) << "a reopened port is a new port";

    view.messages.clear();
    port.opening = {PortOpening::Result::NotOpened, {}};
    link.reopenPort();
    sendMeeting(BreakRefused, "no break");
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Порт COM1 отсутствует, или занят!", "no break"}));

    view.messages.clear();
    port.opening = {};
    link.tick();
    ASSERT_EQ(view.state(), PortState::Open);
    sendMeeting(CallFailed, "TIOCMBIC refused");
    sendMeeting(BreakRefused, "no break");
    EXPECT_EQ(view.messages, (std::vector<std::string>{"TIOCMBIC refused", "no break"})) << "found again once a second";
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
