#pragma once

#include <chrono>

namespace tovirel::rigctl {

// The clock the services time their clients by (the frequency service's
// silence, the page's request deadline): the system's steady clock, or a
// test's.
class ServiceClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual TimePoint now() const = 0;

protected:
    ~ServiceClock() = default;
};

const ServiceClock& steadyClock();

}  // namespace tovirel::rigctl
