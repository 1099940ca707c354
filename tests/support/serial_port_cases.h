#pragma once

// How every platform's serial port opens and closes, as typed tests over
// the platform's recording seam. A platform instantiates them with a
// default-constructible type that has:
//   static constexpr const char* kPresent;  // a port that opens
//   SerialPort& port();
//   void refuseOpen();   // the system refuses to open kPresent from now on
//   void refuseSetup();  // kPresent opens, and its setup is refused
//   void destroyPort();
//   int held() const;         // handles the system gave out, not yet given back
//   int strayCloses() const;  // closes of a handle the system had not given out
//   std::size_t calls() const;  // every system call so far

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "link/serial_link.h"

namespace tovirel::testing_support {

template <typename Platform>
class SerialPortContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(SerialPortContract);

// Whatever the port held before is given back first, whatever the new
// opening comes to; a port that opened holds one handle until closed.
TYPED_TEST_P(SerialPortContract, OpeningGivesBackWhatThePortHeldAndCloseWhatItOpened) {
    enum class Attempt { Opens, SetupRefused, OpenRefused, NoPortName };
    struct Case {
        const char* name;
        Attempt attempt;
        PortOpening::Result result;
        bool open;
    };
    const Case cases[] = {
        {"opens", Attempt::Opens, PortOpening::Result::Ready, true},
        {"setup refused", Attempt::SetupRefused, PortOpening::Result::NotConfigured, true},
        {"open refused", Attempt::OpenRefused, PortOpening::Result::NotOpened, false},
        {"no port's name", Attempt::NoPortName, PortOpening::Result::NotOpened, false},
    };
    for (const Case& c : cases) {
        for (const bool openBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (openBefore ? ", open before" : ", closed before"));
            TypeParam platform;
            SerialPort& port = platform.port();
            if (openBefore) {
                ASSERT_EQ(port.open(TypeParam::kPresent).result, PortOpening::Result::Ready);
            }
            if (c.attempt == Attempt::SetupRefused) platform.refuseSetup();
            if (c.attempt == Attempt::OpenRefused) platform.refuseOpen();

            const PortOpening opening = port.open(c.attempt == Attempt::NoPortName ? "" : TypeParam::kPresent);

            EXPECT_EQ(opening.result, c.result);
            EXPECT_EQ(port.isOpen(), c.open);
            EXPECT_EQ(platform.held(), c.open ? 1 : 0);
            port.close();
            EXPECT_FALSE(port.isOpen());
            EXPECT_EQ(platform.held(), 0);
            EXPECT_EQ(platform.strayCloses(), 0);
        }
    }
}

// A port with no handle has nothing to give back and no line to move.
TYPED_TEST_P(SerialPortContract, APortWithoutAHandleMakesNoCall) {
    enum class Before { NeverOpened, OpenRefused, Closed };
    const std::pair<const char*, Before> cases[] = {
        {"never opened", Before::NeverOpened},
        {"open refused", Before::OpenRefused},
        {"closed", Before::Closed},
    };
    for (const auto& [name, before] : cases) {
        SCOPED_TRACE(name);
        TypeParam platform;
        SerialPort& port = platform.port();
        if (before == Before::OpenRefused) platform.refuseOpen();
        if (before != Before::NeverOpened) port.open(TypeParam::kPresent);
        if (before == Before::Closed) port.close();
        const std::size_t callsBefore = platform.calls();

        port.close();
        port.setRts(true);
        port.setDtr(true);
        port.setBreak(true);
        port.setBreak(false);

        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(port.stillThere()) << "a port that cannot tell says true";
        EXPECT_EQ(port.takeLineProblem().kind, LineProblem::Kind::None);
        EXPECT_EQ(platform.calls(), callsBefore);
        EXPECT_EQ(platform.strayCloses(), 0);
    }
}

TYPED_TEST_P(SerialPortContract, AnOpenPortGoneGivesItsHandleBack) {
    TypeParam platform;
    ASSERT_EQ(platform.port().open(TypeParam::kPresent).result, PortOpening::Result::Ready);

    platform.destroyPort();

    EXPECT_EQ(platform.held(), 0);
    EXPECT_EQ(platform.strayCloses(), 0);
}

REGISTER_TYPED_TEST_SUITE_P(SerialPortContract, OpeningGivesBackWhatThePortHeldAndCloseWhatItOpened,
                            APortWithoutAHandleMakesNoCall, AnOpenPortGoneGivesItsHandleBack);

}  // namespace tovirel::testing_support
