#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tuning/channel_plan.h"
#include "tuning/session.h"

namespace tovirel::web {

// A tap's form is one field, "band=14", "hz=14180000" or "power=0"; a
// longer body is no tap of the page's.
inline constexpr std::size_t kMaxTapBody = 32;

struct Tap {
    enum class Kind { Band, Frequency, Power };
    Kind kind = Kind::Band;
    BandNumber band = 0;
    std::int64_t hz = 0;
    bool on = false;
    bool operator==(const Tap&) const = default;
};

// The tap form's body (application/x-www-form-urlencoded): one name, "=",
// and decimal digits; none for anything else.
std::optional<Tap> tapFrom(std::string_view body);

// A tap tunes as a network client does: while no port is open it changes
// nothing, and a word that fails on the way is undone.
enum class TapOutcome { Sent, NotAChannel, NotSent };
TapOutcome applyTap(Session& session, const Tap& tap);

}  // namespace tovirel::web
