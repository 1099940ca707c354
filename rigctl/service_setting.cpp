#include "rigctl/service_setting.h"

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

ServiceSetting notUnderstood(std::string_view text) {
    ServiceSetting setting;
    setting.problem = "Rigctl=" + std::string(text) +
                      ": expected a port number (4532) or an address and port (192.168.1.10:4532)";
    return setting;
}

}  // namespace

ServiceSetting serviceSettingFrom(std::optional<std::string_view> text) {
    if (!text || text->empty()) return {};
    const auto colon = text->rfind(':');
    const std::string_view address = colon == std::string_view::npos ? kLoopbackAddress : text->substr(0, colon);
    const std::string_view portText = colon == std::string_view::npos ? *text : text->substr(colon + 1);
    const auto port = decimal(portText, 65535);
    if (!port || !isIpv4Address(address)) return notUnderstood(*text);
    ServiceSetting setting;
    setting.enabled = *port != 0;
    setting.address = address;
    setting.port = static_cast<std::uint16_t>(*port);
    return setting;
}

std::optional<std::string> rigctlOptionText(std::string_view argument) {
    if (argument == "--rigctl") return std::to_string(kDefaultPort);
    constexpr std::string_view kWithValue = "--rigctl=";
    if (!argument.starts_with(kWithValue)) return std::nullopt;
    return std::string(argument.substr(kWithValue.size()));
}

ServiceSetting chosenServiceSetting(const std::optional<std::string>& option, const std::optional<std::string>& key) {
    if (option) return serviceSettingFrom(*option);
    return serviceSettingFrom(key);
}

}  // namespace tovirel::rigctl
