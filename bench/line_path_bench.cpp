// Prints the time to clock one 24-bit word out on the Windows line path: the
// Win32 port driving a real COM port, every line call through the system.
// send_word_bench gives the program's own overhead; this gives what the board
// sees. A port that does not open, or whose line calls fail (no modem lines
// behind it), is skipped with a note.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "link/serial_link.h"
#include "win32/comm_calls.h"
#include "win32/serial_port.h"

namespace {

using namespace tovirel;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

// The system's calls, with the time spent in the line calls added up, and
// the port's settings as found so they can be put back.
class TimedCommCalls : public win32::SystemCommCalls {
public:
    HANDLE createFile(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile) override {
        handle_ = SystemCommCalls::createFile(path, access, shareMode, security, disposition, flags, templateFile);
        return handle_;
    }
    BOOL getCommState(HANDLE port, DCB* dcb) override {
        const BOOL ok = SystemCommCalls::getCommState(port, dcb);
        if (ok && !foundState_) foundState_ = *dcb;
        return ok;
    }
    BOOL getCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) override {
        const BOOL ok = SystemCommCalls::getCommTimeouts(port, timeouts);
        if (ok && !foundTimeouts_) foundTimeouts_ = *timeouts;
        return ok;
    }
    BOOL escapeCommFunction(HANDLE port, DWORD function) override {
        return timed([&] { return SystemCommCalls::escapeCommFunction(port, function); });
    }
    BOOL setCommBreak(HANDLE port) override {
        return timed([&] { return SystemCommCalls::setCommBreak(port); });
    }
    BOOL clearCommBreak(HANDLE port) override {
        return timed([&] { return SystemCommCalls::clearCommBreak(port); });
    }

    void startWord() {
        lineCallTime_ = {};
        lineCalls_ = 0;
    }
    double lineCallMicros() const { return Micros(lineCallTime_).count(); }
    int lineCalls() const { return lineCalls_; }
    std::optional<DWORD> firstFailure() const { return firstFailure_; }

    // Other programs on this port find it as they left it.
    void restoreFoundSettings() {
        if (foundState_) SystemCommCalls::setCommState(handle_, &*foundState_);
        if (foundTimeouts_) SystemCommCalls::setCommTimeouts(handle_, &*foundTimeouts_);
    }

private:
    template <typename Call>
    BOOL timed(Call call) {
        const auto start = Clock::now();
        const BOOL ok = call();
        lineCallTime_ += Clock::now() - start;
        ++lineCalls_;
        if (!ok && !firstFailure_) firstFailure_ = lastError();
        return ok;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::optional<DCB> foundState_;
    std::optional<COMMTIMEOUTS> foundTimeouts_;
    Clock::duration lineCallTime_{};
    int lineCalls_ = 0;
    std::optional<DWORD> firstFailure_;
};

struct WordTime {
    double total;
    double inLineCalls;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kWarmUpWords = 5;
    constexpr int kWords = 100;
    const std::string portName = argc > 1 ? argv[1] : "COM1";
    const std::string word = "000001111010100011001001";

    TimedCommCalls calls;
    win32::Win32SerialPort port(calls);
    const PortOpening opening = port.open(portName);
    if (opening.result != PortOpening::Result::Ready) {
        std::printf("Windows line path: skipped, %s did not open (%s)\n", portName.c_str(),
                    opening.message.empty() ? "missing or held by another program" : opening.message.c_str());
        return 0;
    }

    struct NoView : PortView {
        std::string portBoxText() const override { return {}; }
        void showPortState(PortState) override {}
        void showMessage(std::string_view) override {}
        void setTicking(bool) override {}
    } view;
    SerialLink link(port, view);
    for (int i = 0; i < kWarmUpWords; ++i) link.sendWord(word);
    if (const auto error = calls.firstFailure()) {
        std::printf("Windows line path: skipped, the line calls on %s fail with error %lu (no modem lines behind it)\n",
                    portName.c_str(), static_cast<unsigned long>(*error));
        calls.restoreFoundSettings();
        return 0;
    }

    std::vector<double> totals;
    std::vector<double> inCalls;
    for (int i = 0; i < kWords; ++i) {
        calls.startWord();
        const auto start = Clock::now();
        link.sendWord(word);
        totals.push_back(Micros(Clock::now() - start).count());
        inCalls.push_back(calls.lineCallMicros());
    }
    calls.restoreFoundSettings();

    const int holds = 1 + 3 * static_cast<int>(word.size());
    const double required = holds * Micros(kLineHoldTime).count();
    const double medianTotal = median(totals);
    const double medianInCalls = median(inCalls);
    std::printf("Windows line path (the Win32 port on %s, every line call through the system):\n", portName.c_str());
    std::printf("  word of %zu bits: %d line calls, %d holds of %.0f us = %.1f us required\n", word.size(),
                calls.lineCalls(), holds, Micros(kLineHoldTime).count(), required);
    std::printf("  measured over %d words: min %.1f us, median %.1f us, max %.1f us\n", kWords,
                *std::min_element(totals.begin(), totals.end()), medianTotal,
                *std::max_element(totals.begin(), totals.end()));
    std::printf("  in the system's line calls: median %.1f us per word (%.1f%% of the word), %.1f us per call"
                " (%.1f us in the fastest word)\n",
                medianInCalls, 100.0 * medianInCalls / medianTotal, medianInCalls / calls.lineCalls(),
                *std::min_element(inCalls.begin(), inCalls.end()) / calls.lineCalls());
    std::printf("  the word takes %.1f%% longer than its holds\n", 100.0 * (medianTotal - required) / required);
    return 0;
}
