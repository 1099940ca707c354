// Starts a window program and a bare FLTK window by turns on the X display
// and prints, for each, the time from exec to its first top-level window
// being mapped and its peak resident memory, and the program's figures as
// ratios to the bare window's against their goals. Runs alternate in the
// order AB BA AB ..., after a first, uncounted run of each, so that drift
// and a warm cache touch both alike; medians leave out the odd slow run.
// A run ends with SIGTERM once the window is mapped; the first few run a
// moment longer for the memory, which varies little.
// usage: window_start_bench RUNS BARE_WINDOW PROGRAM
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMemoryGoal = 1.02;
constexpr double kStartGoal = 1.02;
constexpr int kMemoryRuns = 9;

struct Run {
    double millisecondsToWindow = 0;
    std::optional<double> peakMebibytes;
};

struct Figures {
    const char* path;
    std::vector<double> milliseconds;
    std::vector<double> mebibytes;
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

// The process's own high-water mark since its exec; the child's rusage
// would also count the copy of this process it was forked as.
double peakMebibytesOf(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

std::optional<Run> runOnce(Display* display, const char* program, bool forMemory) {
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool mapped = waitForMap(display, start + std::chrono::seconds(20));
    const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Run run{milliseconds, std::nullopt};
    if (mapped && forMemory) {
        // Let the program finish its start (settings, port, first refresh).
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        run.peakMebibytes = peakMebibytesOf(child);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (!mapped) return std::nullopt;
    return run;
}

double quantile(std::vector<double> values, double at) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(at * static_cast<double>(values.size() - 1) + 0.5)];
}

double median(const std::vector<double>& values) { return quantile(values, 0.5); }

void printFigures(const Figures& figures) {
    std::cout << figures.path << ": start to window " << median(figures.milliseconds) << " ms (median of "
              << figures.milliseconds.size() << ", middle half " << quantile(figures.milliseconds, 0.25) << " to "
              << quantile(figures.milliseconds, 0.75) << " ms), peak memory " << median(figures.mebibytes)
              << " MiB (median of " << figures.mebibytes.size() << ", " << quantile(figures.mebibytes, 0) << " to "
              << quantile(figures.mebibytes, 1) << ")\n";
}

void printGoal(const char* what, double program, double bare, const char* unit, double goal) {
    const double ratio = program / bare;
    std::cout << what << ": " << program << ' ' << unit << " against " << bare << ' ' << unit
              << " for a bare FLTK window with text: " << std::setprecision(3) << ratio << std::setprecision(2)
              << "x (goal: at most " << goal << "x): " << (ratio <= goal ? "met" : "not met") << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: window_start_bench RUNS BARE_WINDOW PROGRAM\n";
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "window_start_bench: no display\n";
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::array<Figures, 2> figures{Figures{argv[2], {}, {}}, Figures{argv[3], {}, {}}};
    for (int round = -1; round < runs; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            Figures& these = figures[static_cast<std::size_t>(round % 2 == 0 ? turn : 1 - turn)];
            const std::optional<Run> run = runOnce(display, these.path, round >= 0 && round < kMemoryRuns);
            if (!run) {
                std::cerr << these.path << ": no window appeared\n";
                return 1;
            }
            if (round < 0) continue;
            these.milliseconds.push_back(run->millisecondsToWindow);
            if (run->peakMebibytes) these.mebibytes.push_back(*run->peakMebibytes);
        }
    }
    XCloseDisplay(display);
    std::cout << std::fixed << std::setprecision(2);
    for (const Figures& each : figures) printFigures(each);
    const Figures& bare = figures[0];
    const Figures& program = figures[1];
    printGoal("window peak memory", median(program.mebibytes), median(bare.mebibytes), "MiB", kMemoryGoal);
    printGoal("start to window", median(program.milliseconds), median(bare.milliseconds), "ms", kStartGoal);
    return 0;
}
