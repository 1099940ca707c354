#include "linux/serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "tests/linux/recording_tty_calls.h"
#include "tests/support/fake_port_view.h"
#include "tests/support/pinned_language.h"
#include "tests/support/serial_port_cases.h"

namespace tovirel::posix {
namespace {

using testing_support::FakePortView;
using testing_support::RecordingTtyCalls;
using testing_support::PinnedLanguage;
using Log = std::vector<std::string>;

bool logged(const Log& log, std::string_view prefix) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

TEST(PosixPortNames, AbsolutePathsAsTypedAndBareNamesUnderDev) {
    struct Case {
        const char* boxText;
        const char* device;  // nullptr: never handed to the system
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"ttyS0", "/dev/ttyS0"},
        {"COM1", "/dev/COM1"},
        {"/", "/"},
        {"", nullptr},
        {"pts/3", nullptr},
        {"../etc/passwd", nullptr},
        {".", nullptr},
        {"..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxText);
        const auto device = devicePathFor(c.boxText);
        if (c.device == nullptr) {
            EXPECT_FALSE(device);
        } else {
            EXPECT_EQ(device, std::optional<std::string>(c.device));
        }
    }
    EXPECT_FALSE(devicePathFor(std::string_view("/dev/ttyS0\0x", 12))) << "a NUL would open a shorter path";
}

class PosixSerialPortTest : public ::testing::Test {
protected:
    const PinnedLanguage russian{i18n::Language::ru};
    RecordingTtyCalls calls;
    PosixSerialPort port{calls};
};

TEST_F(PosixSerialPortTest, OpeningChecksTheNameAndTheDescriptorThenIdlesTheLinesBeforeAnythingElse) {
    const PortOpening opening = port.open("ttyUSB0");
    EXPECT_EQ(opening.result, PortOpening::Result::Ready);
    EXPECT_EQ(opening.message, "");
    const Log expected{
        "stat /dev/ttyUSB0",
        "readlink /sys/dev/char/188:0/subsystem",
        "open /dev/ttyUSB0 O_RDWR|O_NOCTTY|O_NONBLOCK|O_CLOEXEC",
        "fstat 7",
        "isatty 7",
        "TIOCMBIC 7 DTR",
        "TIOCMBIC 7 RTS",
        "flock 7 LOCK_EX|LOCK_NB",
        "TIOCEXCL 7",
        "tcgetattr 7",
        "tcsetattr 7",
    };
    EXPECT_EQ(calls.log, expected);
}

TEST_F(PosixSerialPortTest, PortIsSetRawAt19200EightBitsNoParityTwoStopBitsWithoutHangUpOrFlowControl) {
    ASSERT_EQ(port.open("/dev/ttyUSB0").result, PortOpening::Result::Ready);
    const termios& t = calls.applied;
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    const std::pair<tcflag_t, bool> controlFlags[] = {
        {CSTOPB, true}, {CLOCAL, true}, {CREAD, true}, {PARENB, false}, {HUPCL, false}, {CRTSCTS, false},
    };
    for (const auto& [flag, set] : controlFlags) EXPECT_EQ((t.c_cflag & flag) != 0, set) << std::hex << flag;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(PosixSerialPortTest, TheWord101IsOneCallPerLineChange) {
    ASSERT_EQ(port.open("/dev/ttyUSB0").result, PortOpening::Result::Ready);
    calls.log.clear();
    FakePortView view;
    SerialLink link(port, view, [] {});
    link.sendWord("101");
    const Log expected{
        "TIOCMBIS 7 RTS",                                      //
        "TIOCMBIS 7 DTR", "TIOCSBRK 7", "TIOCCBRK 7",          //
        "TIOCMBIC 7 DTR", "TIOCSBRK 7", "TIOCCBRK 7",          //
        "TIOCMBIS 7 DTR", "TIOCSBRK 7", "TIOCCBRK 7",          //
        "TIOCMBIC 7 DTR", "TIOCMBIC 7 RTS",
    };
    EXPECT_EQ(calls.log, expected);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(PosixSerialPortTest, RefusalsOpenNothingTheyMustNotAndSayWhy) {
    struct Case {
        const char* name;
        std::function<void(RecordingTtyCalls&)> arrange;
        const char* portName;
        std::string message;
        bool opensDevice;
    };
    using F = RecordingTtyCalls::File;
    const Case cases[] = {
        {"regular file", [](auto& c) { c.files["/tmp/port"] = F{S_IFREG, 0, 0}; }, "/tmp/port",
         notSerialPortMessage("/tmp/port"), false},
        {"FIFO, which would open at once", [](auto& c) { c.files["/tmp/fifo"] = F{S_IFIFO, 0, 0}; }, "/tmp/fifo",
         notSerialPortMessage("/tmp/fifo"), false},
        {"directory", [](auto& c) { c.files["/dev"] = F{S_IFDIR, 0, 0}; }, "/dev", notSerialPortMessage("/dev"), false},
        {"missing", [](auto&) {}, "/dev/ttyUSB7", "", false},
        {"no port name", [](auto&) {}, "serial/ttyUSB0", "", false},
        {"device that is no terminal",
         [](auto& c) {
             c.files["/dev/null"] = F{S_IFCHR, makedev(1, 3), 0};
             c.links["/sys/dev/char/1:3/subsystem"] = "../../../../class/mem";
         },
         "/dev/null", notSerialPortMessage("/dev/null"), false},
        {"the controlling terminal", [](auto& c) { c.files["/dev/tty"] = F{S_IFCHR, makedev(5, 0), 0}; }, "/dev/tty",
         notSerialPortMessage("/dev/tty"), false},
        {"a virtual console", [](auto& c) { c.files["/dev/tty1"] = F{S_IFCHR, makedev(4, 1), 0}; }, "tty1",
         notSerialPortMessage("/dev/tty1"), false},
        {"held with TIOCEXCL", [](auto& c) { c.files["/dev/ttyUSB0"].openError = EBUSY; }, "/dev/ttyUSB0", "", true},
        {"held with flock", [](auto& c) { c.flockError = EWOULDBLOCK; }, "/dev/ttyUSB0", "", true},
        {"no hardware behind the node", [](auto& c) { c.files["/dev/ttyUSB0"].openError = EIO; }, "/dev/ttyUSB0", "",
         true},
        {"permission denied", [](auto& c) { c.files["/dev/ttyUSB0"].openError = EACCES; }, "/dev/ttyUSB0",
         permissionMessage("/dev/ttyUSB0"), true},
        {"operation not permitted", [](auto& c) { c.files["/dev/ttyUSB0"].openError = EPERM; }, "ttyUSB0",
         permissionMessage("/dev/ttyUSB0"), true},
        {"replaced by a FIFO after the check", [](auto& c) { c.openedAs = F{S_IFIFO, 0, 0}; }, "/dev/ttyUSB0", "", true},
        {"replaced by another device after the check",
         [](auto& c) { c.openedAs = F{S_IFCHR, makedev(188, 1), 0}; }, "/dev/ttyUSB0", "", true},
        {"descriptor is no terminal", [](auto& c) { c.descriptorIsTerminal = false; }, "/dev/ttyUSB0", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTtyCalls calls;
        c.arrange(calls);
        PosixSerialPort refusing(calls);
        const PortOpening opening = refusing.open(c.portName);
        EXPECT_EQ(opening.result, PortOpening::Result::NotOpened);
        EXPECT_EQ(opening.message, c.message);
        EXPECT_EQ(logged(calls.log, "open "), c.opensDevice);
        EXPECT_FALSE(logged(calls.log, "tcsetattr")) << "a port not ours is never reconfigured";
        EXPECT_FALSE(logged(calls.log, "TIOCEXCL") || logged(calls.log, "TIOCNXCL"))
            << "the holder's exclusivity is left as it was";
        const bool gotDescriptor = logged(calls.log, "fstat");
        EXPECT_EQ(logged(calls.log, "close"), gotDescriptor) << "every descriptor taken is given back";

        calls.log.clear();
        refusing.setRts(true);
        refusing.setBreak(true);
        EXPECT_TRUE(calls.log.empty()) << "lines of a port not opened are left alone";
    }
}

TEST_F(PosixSerialPortTest, NotSerialPortMessageNamesThePathAndSaysWhatItIsNot) {
    const std::string message = notSerialPortMessage("/etc/passwd");
    for (const char* phrase : {"/etc/passwd", "не последовательный порт", "/dev/ttyUSB0"}) {
        EXPECT_NE(message.find(phrase), std::string::npos) << phrase;
    }
    EXPECT_EQ(message.find("отсутствует"), std::string::npos);
}

TEST_F(PosixSerialPortTest, ABusyPortDoesNotSeeItsLinesMovedByTheWordAfter) {
    calls.flockError = EWOULDBLOCK;
    ASSERT_EQ(port.open("/dev/ttyUSB0").result, PortOpening::Result::NotOpened);
    calls.log.clear();
    FakePortView view;
    SerialLink link(port, view, [] {});
    link.sendWord("1");
    EXPECT_EQ(calls.log, Log{});
}

TEST_F(PosixSerialPortTest, SetupRefusedKeepsThePortOpenAndNamesTheCall) {
    struct Case {
        int RecordingTtyCalls::*failingCall;
        int error;
        const char* message;
    };
    const Case cases[] = {
        {&RecordingTtyCalls::tcgetattrError, EIO, "tcgetattr: ошибка 5 (Input/output error)"},
        {&RecordingTtyCalls::tcsetattrError, EINVAL, "tcsetattr: ошибка 22 (Invalid argument)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RecordingTtyCalls calls;
        calls.*c.failingCall = c.error;
        PosixSerialPort refused(calls);
        const PortOpening opening = refused.open("/dev/ttyUSB0");
        EXPECT_EQ(opening.result, PortOpening::Result::NotConfigured);
        EXPECT_EQ(opening.message, c.message);
        EXPECT_FALSE(logged(calls.log, "close"));
        calls.log.clear();
        refused.setDtr(true);
        EXPECT_EQ(calls.log, Log{"TIOCMBIS 7 DTR"});
    }
}

TEST_F(PosixSerialPortTest, PermissionMessageNamesTheDeviceAndTheWayIntoDialout) {
    const std::string message = permissionMessage("/dev/ttyACM0");
    for (const char* phrase : {"/dev/ttyACM0", "dialout", "sudo adduser $USER dialout", "войдите снова."}) {
        EXPECT_NE(message.find(phrase), std::string::npos) << phrase;
    }
}

TEST_F(PosixSerialPortTest, RefusedBreakIsToldOncePerOpenedPortAndTheWordGoesOn) {
    calls.breakError = EPROTO;
    FakePortView view;
    SerialLink link(port, view, [] {});
    view.boxText = "/dev/ttyUSB0";
    link.openPort();
    ASSERT_TRUE(view.messages.empty());
    calls.log.clear();

    link.sendWord("101");
    EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "TIOCSBRK 7"), 3);
    EXPECT_EQ(calls.log.back(), "TIOCMBIC 7 RTS");
    link.sendWord("101");
    EXPECT_EQ(view.messages, Log{breakRefusedMessage("/dev/ttyUSB0")});
    EXPECT_NE(view.messages[0].find("/dev/ttyUSB0"), std::string::npos);

    link.reopenPort();
    link.sendWord("1");
    EXPECT_EQ(view.messages.size(), 2u) << "a reopened port is a new port";

    calls.breakError = 0;
    link.reopenPort();
    link.sendWord("1");
    EXPECT_EQ(view.messages.size(), 2u) << "the fault belonged to the port before";
}

TEST_F(PosixSerialPortTest, CloseGivesTheDescriptorBackOnceAndLinesThenDoNothing) {
    ASSERT_EQ(port.open("/dev/ttyUSB0").result, PortOpening::Result::Ready);
    calls.log.clear();
    port.close();
    port.close();
    port.setRts(true);
    port.setDtr(true);
    port.setBreak(true);
    EXPECT_EQ(calls.log, (Log{"TIOCNXCL 7", "close 7"}));
}

TEST_F(PosixSerialPortTest, OpeningAgainWithoutCloseGivesTheOldDescriptorBackFirst) {
    ASSERT_EQ(port.open("/dev/ttyUSB0").result, PortOpening::Result::Ready);
    calls.log.clear();
    port.open("/dev/ttyUSB0");
    ASSERT_FALSE(calls.log.empty());
    EXPECT_EQ(calls.log.front(), "TIOCNXCL 7");
    EXPECT_EQ(calls.log.at(1), "close 7");
}

struct PosixPort {
    static constexpr const char* kPresent = "/dev/ttyUSB0";
    SerialPort& port() { return *port_; }
    void refuseOpen() { tty.files[kPresent].openError = EBUSY; }
    void refuseSetup() { tty.tcsetattrError = EIO; }
    void destroyPort() { port_.reset(); }
    int held() const { return tty.heldDescriptors; }
    int strayCloses() const { return tty.strayCloses; }
    std::size_t calls() const { return tty.log.size(); }

    RecordingTtyCalls tty;
    std::optional<PosixSerialPort> port_{std::in_place, tty};
};

}  // namespace
}  // namespace tovirel::posix

namespace tovirel::testing_support {
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, SerialPortContract, posix::PosixPort);
}  // namespace tovirel::testing_support
