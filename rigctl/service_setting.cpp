#include "rigctl/service_setting.h"

#include "i18n/i18n.h"

namespace tovirel::rigctl {

net::ListenSetting serviceSettingFrom(std::optional<std::string_view> text) {
    if (!text) return {};
    return net::listenSettingFrom(*text, "Rigctl=" + std::string(*text), kDefaultPort);
}

net::ListenSetting chosenServiceSetting(const ServiceOptions& options, const ServiceKeys& keys) {
    net::ListenSetting setting = options.listen
                                     ? net::listenSettingFrom(options.listen->text, options.listen->typed, kDefaultPort)
                                     : serviceSettingFrom(keys.listen);
    if (!setting.problem.empty()) return setting;
    if (options.allow) {
        setting.allowed = net::allowListFrom(options.allow->text, options.allow->typed, setting.problem);
    } else if (keys.allow) {
        setting.allowed = net::allowListFrom(*keys.allow, "RigctlAllow=" + *keys.allow, setting.problem);
    }
    if (!setting.problem.empty()) setting.enabled = false;
    return setting;
}

std::optional<std::string> openToAnyoneWarning(const net::ListenSetting& setting, std::uint16_t port) {
    if (setting.allowed.ranges || !setting.host.beyondLoopback()) return std::nullopt;
    return i18n::text(i18n::Msg::RigctlOpenToAnyone, net::listenPlace(setting.host, port));
}

}  // namespace tovirel::rigctl
