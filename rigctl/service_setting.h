#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovirel::rigctl {

inline constexpr std::uint16_t kDefaultPort = 4532;
inline constexpr std::string_view kLoopbackAddress = "127.0.0.1";

// Where the frequency service listens, as the settings key "Rigctl" (or the
// Linux program's --rigctl) names it: a port number, on the loopback
// interface, or "ADDRESS:PORT" when the user wants it reachable elsewhere
// (the protocol has no password). Absent, empty or 0: no service.
struct ServiceSetting {
    bool enabled = false;
    std::string address{kLoopbackAddress};
    std::uint16_t port = kDefaultPort;
    // Set when the text was not understood; the service then stays off.
    std::string problem;
};

// The settings key's text; a problem names the key.
ServiceSetting serviceSettingFrom(std::optional<std::string_view> text);

// The command line's --rigctl: the setting's text, and the words the user
// typed, which a problem names instead of the key.
struct RigctlOption {
    std::string text;
    std::string typed;
    bool operator==(const RigctlOption&) const = default;
};

// Takes `--rigctl`, `--rigctl=PORT` or `--rigctl PORT` at args[at], moving
// `at` onto its last word; false for any other argument. The option alone
// names the default port, and a next word starting with "-" is an option
// of its own, never the value.
bool takeRigctlOption(const std::vector<std::string>& args, std::size_t& at, std::optional<RigctlOption>& option);

// Where the service listens: the option, for this run, wins over the key.
ServiceSetting chosenServiceSetting(const std::optional<RigctlOption>& option, const std::optional<std::string>& key);

}  // namespace tovirel::rigctl
