#include "web/tap.h"

namespace tovirel::web {
namespace {

// Nine digits at most: no band lies beyond.
std::optional<std::int64_t> digitsValue(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<Tap> tapFrom(std::string_view body) {
    if (body.size() > kMaxTapBody) return std::nullopt;
    const std::size_t equals = body.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = body.substr(0, equals);
    const auto value = digitsValue(body.substr(equals + 1));
    if (!value) return std::nullopt;
    if (name == "band" && isBandOnShow(static_cast<BandNumber>(*value))) {
        return Tap{Tap::Kind::Band, static_cast<BandNumber>(*value), 0, false};
    }
    if (name == "hz") return Tap{Tap::Kind::Frequency, 0, *value, false};
    if (name == "power" && *value <= 1) return Tap{Tap::Kind::Power, 0, 0, *value == 1};
    return std::nullopt;
}

TapOutcome applyTap(Session& session, const Tap& tap) {
    if (tap.kind == Tap::Kind::Power) return session.setPower(tap.on) ? TapOutcome::Sent : TapOutcome::NotSent;
    const auto hz = tap.kind == Tap::Kind::Band ? session.bandReturnHz(tap.band) : std::optional(tap.hz);
    if (!hz) return TapOutcome::NotAChannel;
    switch (session.tuneTo(*hz)) {
        case Session::Tuning::Sent: return TapOutcome::Sent;
        case Session::Tuning::NotAChannel: return TapOutcome::NotAChannel;
        case Session::Tuning::NotSent: break;
    }
    return TapOutcome::NotSent;
}

}  // namespace tovirel::web
