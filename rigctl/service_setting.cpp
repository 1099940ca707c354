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
    if (isLocalhost(text)) return ListenHost{kIpv4Loopback, kIpv6Loopback, "localhost"};
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        const auto address = ipv6From(text.substr(1, text.size() - 2));
        if (!address) return std::nullopt;
        return ListenHost{*address, std::nullopt, "[" + addressText(*address) + "]"};
    }
    const auto address = ipv4From(text);
    if (!address) return std::nullopt;
    return ListenHost{*address, std::nullopt, addressText(*address)};
}

ServiceSetting notUnderstood(std::string_view typed, std::uint16_t defaultPort) {
    ServiceSetting setting;
    setting.problem = i18n::text(i18n::Msg::RigctlSettingNotUnderstood, typed, defaultPort);
    return setting;
}

}  // namespace

std::string listenPlace(const ListenHost& host, std::uint16_t port) { return host.text + ":" + std::to_string(port); }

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
    const std::string& arg = args[at];
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        option = ListenOption{arg.substr(name.size() + 1), arg};
        return true;
    }
    if (arg != name) return false;
    if (at + 1 < args.size() && !args[at + 1].starts_with("-")) {
        ++at;
        option = ListenOption{args[at], arg + " " + args[at]};
        return true;
    }
    option = ListenOption{std::to_string(defaultPort), arg};
    return true;
}

bool takeRigctlOption(const std::vector<std::string>& args, std::size_t& at, std::optional<RigctlOption>& option) {
    return takeListenOption(args, at, "--rigctl", kDefaultPort, option);
}

ServiceSetting chosenServiceSetting(const std::optional<RigctlOption>& option, const std::optional<std::string>& key) {
    if (option) return listenSettingFrom(option->text, option->typed);
    return serviceSettingFrom(key);
}

}  // namespace tovirel::rigctl
