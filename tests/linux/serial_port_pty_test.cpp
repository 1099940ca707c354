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
    ~PseudoTerminal() {
        if (master_ >= 0) ::close(master_);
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

    FakePortView view;
    SerialLink link(port, view);
    link.sendWord("101");
    EXPECT_TRUE(view.messages.empty()) << "a pty takes a break, so no adapter fault is reported";

    char byte = 0;
    ::fcntl(pty.master(), F_SETFL, O_NONBLOCK);
    EXPECT_EQ(::read(pty.master(), &byte, 1), -1) << "no byte reaches the line";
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
    EXPECT_TRUE(view.notOpenVisible);
}

}  // namespace
}  // namespace tovirel::posix
