#pragma once

// What both word benchmarks share: a view that shows nothing, and the
// sorted times of words clocked out one after another.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_link.h"

namespace tovirel::bench {

struct NullView : PortView {
    explicit NullView(std::string name) : name(std::move(name)) {}
    std::string portBoxText() const override { return name; }
    void showPortState(PortState) override {}
    void showMessage(std::string_view) override {}
    void setTicking(bool) override {}
    std::string name;
};

using Micros = std::chrono::duration<double, std::micro>;

inline std::vector<double> wordTimes(SerialLink& link, const std::string& word, int words) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(words));
    for (int i = 0; i < words; ++i) {
        const auto start = Clock::now();
        link.sendWord(word);
        times.push_back(Micros(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace tovirel::bench
