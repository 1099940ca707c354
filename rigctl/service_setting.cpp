#include "rigctl/service_setting.h"

#include "i18n/i18n.h"

namespace tovirel::rigctl {
namespace {

bool isLocalhost(std::string_view text) {
    constexpr std::string_view kName = "localhost";
    if (text.size() != kName.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] - 'A' + 'a') : text[k];
        if (c != kName[k]) return false;
    }
    return true;
}

std::optional<ListenHost> hostFrom(std::string_view text) {
    if (isLocalhost(text)) return ListenHost{kIpv4Loopback, kIpv6Loopback};
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        const auto address = ipv6From(text.substr(1, text.size() - 2));
        if (!address) return std::nullopt;
        return ListenHost{*address, std::nullopt};
    }
    const auto address = ipv4From(text);
    if (!address) return std::nullopt;
    return ListenHost{*address, std::nullopt};
}

ServiceSetting notUnderstood(std::string_view typed, std::uint16_t defaultPort) {
    ServiceSetting setting;
    setting.problem = i18n::text(i18n::Msg::RigctlSettingNotUnderstood, typed, defaultPort);
    return setting;
}

// Who may connect, as an option or the key names them; a problem names the
// first entry not understood.
AllowList allowListFrom(std::string_view text, std::string_view typed, std::string& problem) {
    const AllowListText read = readAllowList(text);
    if (!read.refused.empty()) {
        const auto message = read.meant ? i18n::Msg::RigctlAllowRangeInside : i18n::Msg::RigctlAllowNotUnderstood;
        problem = i18n::text(message, typed, read.refused, read.meant ? rangeText(*read.meant) : std::string());
    }
    if (read.ranges.empty()) return {};
    return {read.ranges};
}

// `name=VALUE` or `name VALUE` at args[at], moving `at` onto its last
// word; a next word starting with "-" is an option of its own. The name
// alone gives `alone`, and without it is not the option.
bool takeValueOption(const std::vector<std::string>& args, std::size_t& at, std::string_view name,
                     const std::optional<std::string>& alone, std::optional<RigctlOption>& option) {
    const std::string& arg = args[at];
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        option = RigctlOption{arg.substr(name.size() + 1), arg};
        return true;
    }
    if (arg != name) return false;
    if (at + 1 < args.size() && !args[at + 1].starts_with("-")) {
        ++at;
        option = RigctlOption{args[at], arg + " " + args[at]};
        return true;
    }
    if (!alone) return false;
    option = RigctlOption{*alone, arg};
    return true;
}

}  // namespace

std::string ListenHost::text() const { return alsoWherePresent ? "localhost" : hostText(address); }

bool ListenHost::beyondLoopback() const {
    return !isLoopback(address) || (alsoWherePresent && !isLoopback(*alsoWherePresent));
}

std::string listenPlace(const ListenHost& host, std::uint16_t port) { return host.text() + ":" + std::to_string(port); }

ServiceSetting enabledAtDefault(ServiceSetting setting, std::uint16_t defaultPort) {
    if (setting.enabled) return setting;
    setting.enabled = true;
    setting.host = ListenHost{};
    setting.port = defaultPort;
    return setting;
}

ServiceSetting listenSettingFrom(std::string_view text, std::string_view typed, std::uint16_t defaultPort) {
    if (text.empty()) return {};
    const std::size_t colon = text.rfind(':');
    const bool hostNamed = colon != std::string_view::npos;
    const auto port = portFrom(hostNamed ? text.substr(colon + 1) : text);
    const auto host = hostNamed ? hostFrom(text.substr(0, colon)) : ListenHost{};
    if (!port || !host) return notUnderstood(typed, defaultPort);
    ServiceSetting setting;
    setting.enabled = *port != 0;
    setting.host = *host;
    setting.port = *port;
    return setting;
}

ServiceSetting serviceSettingFrom(std::optional<std::string_view> text) {
    if (!text) return {};
    return listenSettingFrom(*text, "Rigctl=" + std::string(*text));
}

bool takeListenOption(const std::vector<std::string>& args, std::size_t& at, std::string_view name,
                      std::uint16_t defaultPort, std::optional<ListenOption>& option) {
    return takeValueOption(args, at, name, std::to_string(defaultPort), option);
}

bool takeRigctlOption(const std::vector<std::string>& args, std::size_t& at, std::optional<RigctlOption>& option) {
    return takeListenOption(args, at, "--rigctl", kDefaultPort, option);
}

bool takeServiceOption(const std::vector<std::string>& args, std::size_t& at, ServiceOptions& options) {
    return takeRigctlOption(args, at, options.listen) ||
           takeValueOption(args, at, "--rigctl-allow", std::nullopt, options.allow);
}

ServiceSetting chosenServiceSetting(const ServiceOptions& options, const ServiceKeys& keys) {
    ServiceSetting setting =
        options.listen ? listenSettingFrom(options.listen->text, options.listen->typed) : serviceSettingFrom(keys.listen);
    if (!setting.problem.empty()) return setting;
    if (options.allow) {
        setting.allowed = allowListFrom(options.allow->text, options.allow->typed, setting.problem);
    } else if (keys.allow) {
        setting.allowed = allowListFrom(*keys.allow, "RigctlAllow=" + *keys.allow, setting.problem);
    }
    if (!setting.problem.empty()) setting.enabled = false;
    return setting;
}

std::optional<std::string> openToAnyoneWarning(const ServiceSetting& setting, std::uint16_t port) {
    if (setting.allowed.ranges || !setting.host.beyondLoopback()) return std::nullopt;
    return i18n::text(i18n::Msg::RigctlOpenToAnyone, listenPlace(setting.host, port));
}

}  // namespace tovirel::rigctl
