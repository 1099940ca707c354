// Prints the time to clock one 24-bit word out through the Linux port over
// system calls that do nothing: whatever exceeds the required line holds is
// the port's and the link's own overhead. Then a word through a port that
// is not open, which waits out no hold.
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/word_times.h"
#include "link/serial_link.h"
#include "linux/serial_port.h"

namespace {

using namespace tovirel;
using bench::Micros;
using bench::wordTimes;

// A serial terminal that answers every call at once.
struct NullTtyCalls : posix::TtyCalls {
    int stat(const std::string&, struct stat& info) override {
        info = {};
        info.st_mode = S_IFCHR | 0660;
        info.st_rdev = makedev(188, 0);
        return 0;
    }
    std::string readLink(const std::string&) override { return "../../class/tty"; }
    int open(const std::string&, int) override { return 3; }
    int fstat(int, struct stat& info) override { return stat({}, info); }
    bool isatty(int) override { return true; }
    int ioctl(int, unsigned long) override { return 0; }
    int ioctlBits(int, unsigned long, int) override { return 0; }
    int flock(int, int) override { return 0; }
    int tcgetattr(int, termios& settings) override {
        settings = {};
        return 0;
    }
    int tcsetattr(int, const termios&) override { return 0; }
    int close(int) override { return 0; }
    int pollNow(int, short& revents) override {
        revents = 0;
        return 0;
    }
    long read(int, char*, unsigned long) override { return -1; }
    int error() const override { return 0; }
};

}  // namespace

int main() {
    constexpr int kWords = 500;
    const std::string word = "000001111010100011001001";

    NullTtyCalls calls;
    posix::PosixSerialPort port(calls);
    bench::NullView view("/dev/ttyUSB0");
    if (port.open("/dev/ttyUSB0").result != PortOpening::Result::Ready) {
        std::fprintf(stderr, "the port over the null calls did not open\n");
        return 1;
    }
    SerialLink held(port, view);
    SerialLink unheld(port, view, [] {});
    const std::vector<double> times = wordTimes(held, word, kWords);
    const std::vector<double> bare = wordTimes(unheld, word, kWords * 20);
    posix::PosixSerialPort notOpen(calls);
    SerialLink toNoPort(notOpen, view);
    const std::vector<double> closed = wordTimes(toNoPort, word, kWords);

    const int holds = 1 + 3 * static_cast<int>(word.size());
    const int lineCalls = 3 + 3 * static_cast<int>(word.size());
    const double required = holds * Micros(kLineHoldTime).count();
    const double median = times[times.size() / 2];
    const double overheadPct = 100.0 * (median - required) / median;
    std::printf("Linux port (system calls that do nothing)\n");
    std::printf("word of %zu bits: %d holds of %.0f us = %.1f us required\n", word.size(), holds,
                Micros(kLineHoldTime).count(), required);
    std::printf("measured over %d words: min %.1f us, median %.1f us, max %.1f us\n", kWords, times.front(), median,
                times.back());
    std::printf("overhead beyond the holds: %.3f%% of the word's time (goal: under 5%%)\n", overheadPct);
    std::printf("overhead of the fastest word, where no other program took the processor: %.3f%%\n",
                100.0 * (times.front() - required) / times.front());
    std::printf("the %d line calls alone, without holds: median %.3f us per word\n", lineCalls,
                bare[bare.size() / 2]);
    std::printf("a word through a port not open: median %.3f us, max %.3f us (goal: none of the %.1f us of holds)\n",
                closed[closed.size() / 2], closed.back(), required);
    return 0;
}
