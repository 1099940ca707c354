// Prints the time to clock one 24-bit word out over a line driver that does
// nothing: whatever exceeds the required line holds is our own overhead.
// Then the time of a word when no port is open, which waits out no hold.
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <vector>

#include "bench/word_times.h"
#include "link/serial_link.h"

namespace {

using namespace tovirel;
using bench::Micros;
using bench::wordTimes;

struct NullPort : SerialPort {
    bool opened = true;
    void setRts(bool) override {}
    void setDtr(bool) override {}
    void setBreak(bool) override {}
    PortOpening open(std::string_view) override { return {}; }
    void close() override {}
    bool isOpen() const override { return opened; }
    LineProblem takeLineProblem() override { return {}; }
    bool stillThere() override { return true; }
    bool tellWhenGone(std::function<void()>) override { return true; }
};

}  // namespace

int main() {
    constexpr int kWords = 500;
    const std::string word = "000001111010100011001001";

    NullPort port;
    bench::NullView view("COM1");
    SerialLink link(port, view);
    const std::vector<double> times = wordTimes(link, word, kWords);
    port.opened = false;
    const std::vector<double> closed = wordTimes(link, word, kWords);

    const int holds = 1 + 3 * static_cast<int>(word.size());
    const double required = holds * Micros(kLineHoldTime).count();
    const double median = times[times.size() / 2];
    const double overheadPct = 100.0 * (median - required) / median;
    std::printf("Program overhead (the word's timing over line calls that do nothing, no system call):\n");
    std::printf("  word of %zu bits: %d holds of %.0f us = %.1f us required\n", word.size(), holds,
                Micros(kLineHoldTime).count(), required);
    std::printf("  measured over %d words: min %.1f us, median %.1f us, max %.1f us\n", kWords, times.front(), median,
                times.back());
    std::printf("  overhead beyond the holds: %.3f%% of the word's time (goal: under 5%%)\n", overheadPct);
    std::printf("  a word with no port open: median %.3f us, max %.3f us (goal: none of the %.1f us of holds)\n",
                closed[closed.size() / 2], closed.back(), required);
    return 0;
}
