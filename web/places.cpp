#include "web/places.h"

#include <algorithm>

namespace tovirel::web {

Places::Place* Places::find(ConnectionId connection) {
    const auto found = std::find_if(places_.begin(), places_.end(),
                                    [connection](const Place& place) { return place.connection == connection; });
    return found == places_.end() ? nullptr : &*found;
}

std::size_t Places::held() const {
    return static_cast<std::size_t>(
        std::count_if(places_.begin(), places_.end(), [](const Place& place) { return place.state != State::Closing; }));
}

std::size_t Places::heldFrom(const net::IpAddress& address) const {
    return static_cast<std::size_t>(std::count_if(places_.begin(), places_.end(), [&address](const Place& place) {
        return place.state != State::Closing && place.address == address;
    }));
}

Places::Place* Places::waitingLongest(const std::optional<net::IpAddress>& from) {
    Place* longest = nullptr;
    for (Place& place : places_) {
        if (place.state != State::Waiting || (from && place.address != *from)) continue;
        if (longest == nullptr || place.waitingSince < longest->waitingSince) longest = &place;
    }
    return longest;
}

Places::Admission Places::admit(ConnectionId connection, const net::IpAddress& address) {
    const bool addressFull = heldFrom(address) >= kPlacesPerAddress;
    Admission admission{true, std::nullopt};
    if (addressFull || held() >= kPlaces) {
        Place* longest = waitingLongest(addressFull ? std::optional(address) : std::nullopt);
        if (longest == nullptr) return {false, std::nullopt};
        longest->state = State::Closing;
        admission.displaced = longest->connection;
    }
    places_.push_back({connection, address, State::Waiting, clock_.now()});
    return admission;
}

void Places::answering(ConnectionId connection, bool stream) {
    Place* place = find(connection);
    if (place == nullptr || place->state == State::Closing) return;
    place->state = stream ? State::Streaming : State::Answering;
}

void Places::answered(ConnectionId connection) {
    Place* place = find(connection);
    if (place == nullptr || place->state == State::Closing) return;
    place->state = State::Waiting;
    place->waitingSince = clock_.now();
}

bool Places::roomForStream(const net::IpAddress& address) const {
    std::size_t streams = 0;
    std::size_t fromAddress = 0;
    for (const Place& place : places_) {
        if (place.state != State::Streaming) continue;
        ++streams;
        if (place.address == address) ++fromAddress;
    }
    return streams < kStreamPlaces && fromAddress < kStreamPlacesPerAddress;
}

void Places::left(ConnectionId connection) {
    std::erase_if(places_, [connection](const Place& place) { return place.connection == connection; });
}

std::vector<ConnectionId> Places::takeOverdue() {
    const auto now = clock_.now();
    std::vector<ConnectionId> overdue;
    for (Place& place : places_) {
        if (place.state != State::Waiting || now < place.waitingSince + kRequestDeadline) continue;
        place.state = State::Closing;
        overdue.push_back(place.connection);
    }
    return overdue;
}

std::optional<rigctl::ServiceClock::TimePoint::duration> Places::timeToNextDeadline() const {
    std::optional<rigctl::ServiceClock::TimePoint> next;
    for (const Place& place : places_) {
        if (place.state != State::Waiting) continue;
        const auto deadline = place.waitingSince + kRequestDeadline;
        if (!next || deadline < *next) next = deadline;
    }
    if (!next) return std::nullopt;
    return std::max(*next - clock_.now(), rigctl::ServiceClock::TimePoint::duration::zero());
}

}  // namespace tovirel::web
