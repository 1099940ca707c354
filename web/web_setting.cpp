#include "web/web_setting.h"

namespace tovirel::web {

net::ListenSetting webSettingFrom(std::optional<std::string_view> key) {
    if (!key) return {};
    return net::listenSettingFrom(*key, "Web=" + std::string(*key), kDefaultPort);
}

net::ListenSetting chosenWebSetting(const std::optional<net::ListenOption>& option,
                                    const std::optional<std::string>& key) {
    if (option) return net::listenSettingFrom(option->text, option->typed, kDefaultPort);
    return webSettingFrom(key);
}

}  // namespace tovirel::web
