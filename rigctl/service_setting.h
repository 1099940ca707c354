#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/listen_option.h"
#include "net/listen_setting.h"

namespace tovirel::rigctl {

inline constexpr std::uint16_t kDefaultPort = 4532;

// Where the frequency service listens, as the settings key "Rigctl" (or the
// Linux program's --rigctl) names it; absent: no service. Beyond loopback
// the key "RigctlAllow" (or --rigctl-allow) names who may connect, as the
// protocol has no password.
net::ListenSetting serviceSettingFrom(std::optional<std::string_view> text);

// The command line's --rigctl and --rigctl-allow, each for this run over
// its key.
struct ServiceOptions {
    std::optional<net::ListenOption> listen;
    std::optional<net::ListenOption> allow;
    bool operator==(const ServiceOptions&) const = default;
};

// The settings keys "Rigctl" and "RigctlAllow" as the file holds them.
struct ServiceKeys {
    std::optional<std::string> listen;
    std::optional<std::string> allow;
};

// Takes `--rigctl`, `--rigctl=PORT` or `--rigctl PORT` at args[at], moving
// `at` onto its last word; false for any other argument. The option alone
// names the default port, and a next word starting with "-" is an option
// of its own, never the value.
bool takeRigctlOption(const std::vector<std::string>& args, std::size_t& at, std::optional<net::ListenOption>& option);

// Takes either of the service's options at args[at] as takeRigctlOption
// does: --rigctl, or `--rigctl-allow=LIST` or `--rigctl-allow LIST`, which
// without a value is not the option.
bool takeServiceOption(const std::vector<std::string>& args, std::size_t& at, ServiceOptions& options);

// Where the service listens and who may connect: each option, for this
// run, wins over its key. A problem in either is the setting's.
net::ListenSetting chosenServiceSetting(const ServiceOptions& options, const ServiceKeys& keys);

// The line a service that anyone who reaches it may use says as it starts:
// one beyond loopback without an allow-list.
std::optional<std::string> openToAnyoneWarning(const net::ListenSetting& setting, std::uint16_t port);

}  // namespace tovirel::rigctl
