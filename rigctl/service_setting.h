#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rigctl/allow_list.h"
#include "rigctl/ip_address.h"

namespace tovirel::rigctl {

inline constexpr std::uint16_t kDefaultPort = 4532;

// The addresses a service listens on, as the user named them. The default
// is the IPv4 loopback.
struct ListenHost {
    IpAddress address = kIpv4Loopback;
    // Served too where the system has it: localhost's IPv6 loopback.
    std::optional<IpAddress> alsoWherePresent;

    // As messages name it: "127.0.0.1", "[::1]", "localhost".
    std::string text() const;
    // Other machines may reach it: not a loopback address.
    bool beyondLoopback() const;
    bool operator==(const ListenHost&) const = default;
};

// "127.0.0.1:4532", "[::1]:4532", "localhost:4532".
std::string listenPlace(const ListenHost& host, std::uint16_t port);

// Where the frequency service listens, as the settings key "Rigctl" (or the
// Linux program's --rigctl) names it: a port number, on the IPv4 loopback,
// or "ADDRESS:PORT" when the user wants it elsewhere: "localhost" (both
// loopbacks), an IPv4 address in dots or an IPv6 address in brackets
// ("[::1]", "[::]"). Only a user's own address makes it reachable from
// other machines (the protocol has no password), and then the key
// "RigctlAllow" (or --rigctl-allow) names who may connect. Absent, empty
// or port 0: no service.
struct ServiceSetting {
    bool enabled = false;
    ListenHost host;
    std::uint16_t port = kDefaultPort;
    AllowList allowed;
    // Set when a text was not understood; the service then stays off.
    std::string problem;
};

// A setting that turns the service off gives the default place, for a
// command whose whole job is to serve; any other stays as it is.
ServiceSetting enabledAtDefault(ServiceSetting setting, std::uint16_t defaultPort);

// Any listening setting's text; a problem names `typed`, the key or the
// option as the user wrote it, and gives the service's default port as
// the example.
ServiceSetting listenSettingFrom(std::string_view text, std::string_view typed,
                                 std::uint16_t defaultPort = kDefaultPort);

// The settings key's text; a problem names the key.
ServiceSetting serviceSettingFrom(std::optional<std::string_view> text);

// A command line option of a service (--rigctl, --web): the setting's
// text, and the words the user typed, which a problem names instead of the key.
struct RigctlOption {
    std::string text;
    std::string typed;
    bool operator==(const RigctlOption&) const = default;
};
using ListenOption = RigctlOption;

// Takes `NAME`, `NAME=VALUE` or `NAME VALUE` at args[at] as
// takeRigctlOption does; the option alone names defaultPort.
bool takeListenOption(const std::vector<std::string>& args, std::size_t& at, std::string_view name,
                      std::uint16_t defaultPort, std::optional<ListenOption>& option);

// The command line's --rigctl and --rigctl-allow, each for this run over
// its key.
struct ServiceOptions {
    std::optional<RigctlOption> listen;
    std::optional<RigctlOption> allow;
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
bool takeRigctlOption(const std::vector<std::string>& args, std::size_t& at, std::optional<RigctlOption>& option);

// Takes either of the service's options at args[at] as takeRigctlOption
// does: --rigctl, or `--rigctl-allow=LIST` or `--rigctl-allow LIST`, which
// without a value is not the option.
bool takeServiceOption(const std::vector<std::string>& args, std::size_t& at, ServiceOptions& options);

// Where the service listens and who may connect: each option, for this
// run, wins over its key. A problem in either is the setting's.
ServiceSetting chosenServiceSetting(const ServiceOptions& options, const ServiceKeys& keys);

// The line a service that anyone who reaches it may use says as it starts:
// one beyond loopback without an allow-list.
std::optional<std::string> openToAnyoneWarning(const ServiceSetting& setting, std::uint16_t port);

}  // namespace tovirel::rigctl
