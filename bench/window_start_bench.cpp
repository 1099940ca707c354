// Starts a window program again and again on the X display and prints the
// time from exec to its first top-level window being mapped, and its peak
// resident memory (after a moment's running, then SIGTERM).
// usage: window_start_bench RUNS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double millisecondsToWindow = 0;
    long peakKilobytes = 0;
};

bool waitForMap(Display* display, Clock::time_point deadline) {
    const int connection = ConnectionNumber(display);
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) return true;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(connection, &readable);
        timeval pause{0, 2000};
        select(connection + 1, &readable, nullptr, nullptr, &pause);
    }
    return false;
}

Run runOnce(Display* display, char** command) {
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(command[0], command);
        _exit(127);
    }
    Run run;
    if (waitForMap(display, start + std::chrono::seconds(20))) {
        run.millisecondsToWindow = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Let the program finish its start (settings, port, first refresh).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: window_start_bench RUNS PROGRAM [ARGS...]\n";
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "window_start_bench: no display\n";
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<double> times, memory;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(display, argv + 2);
        if (run.millisecondsToWindow == 0) {
            std::cerr << argv[2] << ": no window appeared\n";
            return 1;
        }
        times.push_back(run.millisecondsToWindow);
        memory.push_back(static_cast<double>(run.peakKilobytes));
    }
    std::cout << std::fixed << std::setprecision(1) << argv[2] << ": start to window " << median(times) << " ms (median of " << runs << ", best "
              << *std::min_element(times.begin(), times.end()) << " ms), peak memory " << median(memory) / 1024.0
              << " MiB\n";
    XCloseDisplay(display);
    return 0;
}
