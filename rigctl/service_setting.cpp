#include "rigctl/service_setting.h"

#include "i18n/i18n.h"

namespace tovirel::rigctl {
namespace {

std::optional<std::uint32_t> decimal(std::string_view digits, std::uint32_t max) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

// Four decimal parts of 0 to 255: only addresses, never names to look up.
bool isIpv4Address(std::string_view text) {
    int parts = 0;
    while (true) {
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (part.size() > 3 || !decimal(part, 255)) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts == 4;
}

ServiceSetting notUnderstood(std::string_view typed) {
    ServiceSetting setting;
    setting.problem = i18n::text(i18n::Msg::RigctlSettingNotUnderstood, typed);
    return setting;
}

ServiceSetting settingFrom(std::string_view text, std::string_view typed) {
    if (text.empty()) return {};
    const auto colon = text.rfind(':');
    const std::string_view address = colon == std::string_view::npos ? kLoopbackAddress : text.substr(0, colon);
    const std::string_view portText = colon == std::string_view::npos ? text : text.substr(colon + 1);
    const auto port = decimal(portText, 65535);
    if (!port || !isIpv4Address(address)) return notUnderstood(typed);
    ServiceSetting setting;
    setting.enabled = *port != 0;
    setting.address = address;
    setting.port = static_cast<std::uint16_t>(*port);
    return setting;
}

}  // namespace

ServiceSetting serviceSettingFrom(std::optional<std::string_view> text) {
    if (!text) return {};
    return settingFrom(*text, "Rigctl=" + std::string(*text));
}

bool takeRigctlOption(const std::vector<std::string>& args, std::size_t& at, std::optional<RigctlOption>& option) {
    constexpr std::string_view kName = "--rigctl";
    constexpr std::string_view kWithValue = "--rigctl=";
    const std::string& arg = args[at];
    if (arg.starts_with(kWithValue)) {
        option = RigctlOption{arg.substr(kWithValue.size()), arg};
        return true;
    }
    if (arg != kName) return false;
    if (at + 1 < args.size() && !args[at + 1].starts_with("-")) {
        ++at;
        option = RigctlOption{args[at], arg + " " + args[at]};
        return true;
    }
    option = RigctlOption{std::to_string(kDefaultPort), arg};
    return true;
}

ServiceSetting chosenServiceSetting(const std::optional<RigctlOption>& option, const std::optional<std::string>& key) {
    if (option) return settingFrom(option->text, option->typed);
    return serviceSettingFrom(key);
}

}  // namespace tovirel::rigctl
