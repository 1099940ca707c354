#include "net/listen_setting.h"

#include "i18n/i18n.h"

namespace tovirel::net {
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

ListenSetting notUnderstood(std::string_view typed, std::uint16_t defaultPort) {
    ListenSetting setting;
    setting.problem = i18n::text(i18n::Msg::RigctlSettingNotUnderstood, typed, defaultPort);
    return setting;
}

}  // namespace

std::string ListenHost::text() const { return alsoWherePresent ? "localhost" : hostText(address); }

bool ListenHost::beyondLoopback() const {
    return !isLoopback(address) || (alsoWherePresent && !isLoopback(*alsoWherePresent));
}

std::string listenPlace(const ListenHost& host, std::uint16_t port) { return host.text() + ":" + std::to_string(port); }

ListenSetting listenSettingFrom(std::string_view text, std::string_view typed, std::uint16_t defaultPort) {
    if (text.empty()) return {};
    const std::size_t colon = text.rfind(':');
    const bool hostNamed = colon != std::string_view::npos;
    const auto port = portFrom(hostNamed ? text.substr(colon + 1) : text);
    const auto host = hostNamed ? hostFrom(text.substr(0, colon)) : ListenHost{};
    if (!port || !host) return notUnderstood(typed, defaultPort);
    ListenSetting setting;
    setting.enabled = *port != 0;
    setting.host = *host;
    setting.port = *port;
    return setting;
}

ListenSetting enabledAtDefault(ListenSetting setting, std::uint16_t defaultPort) {
    if (setting.enabled) return setting;
    setting.enabled = true;
    setting.host = ListenHost{};
    setting.port = defaultPort;
    return setting;
}

AllowList allowListFrom(std::string_view text, std::string_view typed, std::string& problem) {
    const AllowListText read = readAllowList(text);
    if (!read.refused.empty()) {
        const auto message = read.meant ? i18n::Msg::RigctlAllowRangeInside : i18n::Msg::RigctlAllowNotUnderstood;
        problem = i18n::text(message, typed, read.refused, read.meant ? rangeText(*read.meant) : std::string());
    }
    if (read.ranges.empty()) return {};
    return {read.ranges};
}

}  // namespace tovirel::net
