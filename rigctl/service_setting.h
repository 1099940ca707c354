#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

ServiceSetting serviceSettingFrom(std::optional<std::string_view> text);

// The command line's `--rigctl[=PORT]` as a setting's text: the option
// alone names the default port. None for any other argument.
std::optional<std::string> rigctlOptionText(std::string_view argument);

// Where the service listens: the option, for this run, wins over the key.
ServiceSetting chosenServiceSetting(const std::optional<std::string>& option, const std::optional<std::string>& key);

}  // namespace tovirel::rigctl
