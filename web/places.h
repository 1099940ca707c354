#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/ip_address.h"
#include "rigctl/service_clock.h"

namespace tovirel::web {

// Connections the page holds at once, and from one address: a page load
// and its stream take two; vanished phones are cleared by TCP keepalive.
inline constexpr std::size_t kPlaces = 64;
inline constexpr std::size_t kPlacesPerAddress = 16;
// An event stream keeps its place while the page is open: streams may take
// only so many, the rest stays for requests.
inline constexpr std::size_t kStreamPlaces = 48;
inline constexpr std::size_t kStreamPlacesPerAddress = 4;
// A connection that has not sent a whole request this long after it came,
// or after its last answer, is closed: a byte a second keeps no place.
inline constexpr std::chrono::seconds kRequestDeadline{5};
// How long a client refused for want of a place is told to wait
// (Retry-After); the page's script waits as long.
inline constexpr std::chrono::seconds kBusyRetry{5};

// A connection as the platform names it.
using ConnectionId = std::uintptr_t;

// Who holds the page's places, and who gives one up. At a cap, a newcomer
// takes the place of the connection that has waited longest for its
// request (from the newcomer's address, when that address is at its cap);
// when none is waiting, it is refused. A displaced or overdue connection is
// the platform's to close: its place counts no more, and it leaves when the
// platform says so.
class Places {
public:
    explicit Places(const rigctl::ServiceClock& clock = rigctl::steadyClock()) : clock_(clock) {}

    struct Admission {
        bool taken = false;
        // Whose place it takes: that connection is to be closed, and gone,
        // before the newcomer is served.
        std::optional<ConnectionId> displaced;
    };
    Admission admit(ConnectionId connection, const net::IpAddress& address);
    // Its request is read whole and answered; a stream's answer lasts as
    // long as the connection.
    void answering(ConnectionId connection, bool stream);
    // Its answer is sent and it stays: it waits for its next request.
    void answered(ConnectionId connection);
    bool roomForStream(const net::IpAddress& address) const;
    // Closed, however; unknown connections are let be.
    void left(ConnectionId connection);
    // The connections whose deadline has passed, to be closed now.
    std::vector<ConnectionId> takeOverdue();
    // Until the next deadline; none while no connection waits.
    std::optional<rigctl::ServiceClock::TimePoint::duration> timeToNextDeadline() const;
    // The places held, closing connections left out.
    std::size_t held() const;

private:
    enum class State { Waiting, Answering, Streaming, Closing };
    struct Place {
        ConnectionId connection;
        net::IpAddress address;
        State state;
        rigctl::ServiceClock::TimePoint waitingSince;
    };

    Place* find(ConnectionId connection);
    std::size_t heldFrom(const net::IpAddress& address) const;
    Place* waitingLongest(const std::optional<net::IpAddress>& from);

    const rigctl::ServiceClock& clock_;
    std::vector<Place> places_;
};

}  // namespace tovirel::web
