// The port on the real kernel: a pseudo-terminal stands in for a serial
// port (it has no modem lines, but opens, locks and configures like one).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "linux/serial_port.h"
#include "tests/support/temp_folder.h"
#include "tests/support/fake_port_view.h"
#include "tests/support/pinned_language.h"

namespace tovirel::posix {
namespace {

using testing_support::FakePortView;
using testing_support::TempFolder;
namespace fs = std::filesystem;

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) slave_ = ::ptsname(master_);
    }
    ~PseudoTerminal() { closeMaster(); }
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slave() const { return slave_; }
    int master() const { return master_; }

    termios slaveSettings() const {
        termios settings{};
        const int fd = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::tcgetattr(fd, &settings), 0);
        ::close(fd);
        return settings;
    }

    // Root may open an exclusive terminal anyway, so ask the kernel.
    bool slaveIsExclusive() const {
        const int fd = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int exclusive = 0;
        EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
        ::close(fd);
        return exclusive != 0;
    }

private:
    int master_ = -1;
    std::string slave_;
};

class PtyPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pty.slave().empty()) << "no pseudo-terminal"; }
    PseudoTerminal pty;
};

TEST_F(PtyPortTest, OpensAndSetsUpAPseudoTerminalWithoutWritingToIt) {
    PosixSerialPort port;
    const PortOpening opening = port.open(pty.slave());
    ASSERT_EQ(opening.result, PortOpening::Result::Ready) << opening.message;

    const termios t = pty.slaveSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB | PARENB | CLOCAL | CREAD | HUPCL),
              static_cast<tcflag_t>(CS8 | CSTOPB | CLOCAL | CREAD));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);

    char byte = 0;
    ::fcntl(pty.master(), F_SETFL, O_NONBLOCK);
    EXPECT_EQ(::read(pty.master(), &byte, 1), -1) << "no byte reaches the line";
}

// A pseudo-terminal has no modem lines: the kernel refuses their calls. That
// is no unplug, but the word did not go out whole, and the user hears why.
TEST_F(PtyPortTest, ModemLinesRefusedAreToldOnceAndAreNoUnplug) {
    const testing_support::PinnedLanguage english{i18n::Language::en};
    PosixSerialPort port;
    FakePortView view;
    view.boxText = pty.slave();
    SerialLink link(port, view, [] {});
    link.openPort();
    ASSERT_EQ(view.state(), PortState::Open);
    EXPECT_FALSE(link.sendWord("101"));
    EXPECT_FALSE(link.sendWord("101"));
    ASSERT_EQ(view.messages.size(), 1u);
    // Lowering the lines at open is the first call refused.
    EXPECT_EQ(view.messages.front().rfind("TIOCMBIC failed with error 25 (", 0), 0u) << view.messages.front();
    EXPECT_EQ(view.state(), PortState::Open);
    EXPECT_TRUE(port.isOpen());
}

// The board sends nothing; a terminal whose other end went away wakes the
// loop as hung up, and noise on the receive line is read and dropped.
TEST_F(PtyPortTest, AWatchedPortTellsOfAHangUpWithNobodyWriting) {
    PollLoop loop;
    PosixSerialPort port(&loop);
    int gone = 0;
    ASSERT_TRUE(port.tellWhenGone([&] { ++gone; }));
    ASSERT_EQ(port.open(pty.slave()).result, PortOpening::Result::Ready);
    ASSERT_EQ(::write(pty.master(), "noise", 5), 5);
    for (int turn = 0; turn < 3; ++turn) ASSERT_TRUE(loop.runOnce(50));
    EXPECT_EQ(gone, 0);
    EXPECT_TRUE(port.stillThere());

    pty.closeMaster();
    ASSERT_TRUE(loop.runOnce(1000));
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(port.stillThere());
    port.close();
    ASSERT_TRUE(loop.runOnce(0)) << "the closed port is watched no more";
    EXPECT_EQ(gone, 1);
}

TEST_F(PtyPortTest, APortHeldByAnotherIsBusyUntilItIsClosed) {
    PosixSerialPort holder;
    ASSERT_EQ(holder.open(pty.slave()).result, PortOpening::Result::Ready);
    EXPECT_TRUE(pty.slaveIsExclusive());

    PosixSerialPort second;
    const PortOpening busy = second.open(pty.slave());
    EXPECT_EQ(busy.result, PortOpening::Result::NotOpened);
    EXPECT_EQ(busy.message, "");
    EXPECT_TRUE(pty.slaveIsExclusive()) << "the refused open leaves the holder's claim";

    holder.close();
    EXPECT_FALSE(pty.slaveIsExclusive()) << "a closed port is free for every user again";
    EXPECT_EQ(second.open(pty.slave()).result, PortOpening::Result::Ready);
}

std::string contentOf(const fs::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

TEST(PosixSerialPortOnFiles, WhatIsNoSerialTerminalIsRefusedAndLeftAsItWas) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path file = folder / "ttyUSB0";
    std::ofstream(file) << "keep";
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path directory = folder / "folder";
    fs::create_directory(directory);
    const fs::path missing = folder / "ttyACM9";
    const fs::path link = folder / "link";
    fs::create_symlink(file, link);

    struct stat fileBefore {};
    ASSERT_EQ(::stat(file.c_str(), &fileBefore), 0);
    const auto listingBefore = std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator());

    // Only a path with nothing at it is missing; the rest name what is there.
    const std::pair<fs::path, bool> cases[] = {
        {file, true},  {fifo, true}, {directory, true}, {missing, false}, {link, true}, {"/dev/null", true},
        {"/dev/tty", true},
    };
    for (const auto& [path, there] : cases) {
        SCOPED_TRACE(path.string());
        PosixSerialPort port;
        const PortOpening opening = port.open(path.string());
        EXPECT_EQ(opening.result, PortOpening::Result::NotOpened);
        EXPECT_EQ(opening.message, there ? notSerialPortMessage(path.string()) : "");
    }

    struct stat fileAfter {};
    ASSERT_EQ(::stat(file.c_str(), &fileAfter), 0);
    EXPECT_EQ(contentOf(file), "keep");
    EXPECT_EQ(fileAfter.st_mtim.tv_nsec, fileBefore.st_mtim.tv_nsec);
    EXPECT_EQ(fileAfter.st_mtim.tv_sec, fileBefore.st_mtim.tv_sec);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(missing)) << "nothing is created";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), listingBefore);
}

TEST(PosixSerialPortOnFiles, TheWindowShowsATypedPathThatIsNoPortInTheSameWords) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    PosixSerialPort port;
    FakePortView view;
    SerialLink link(port, view, [] {});
    view.boxText = folder.path().string();
    link.openPort();
    EXPECT_EQ(view.messages, std::vector<std::string>{notSerialPortMessage(folder.path().string())});
    EXPECT_EQ(view.state(), PortState::NotOpen);
}

}  // namespace
}  // namespace tovirel::posix
