#include "web/web_setting.h"

namespace tovirel::web {

rigctl::ServiceSetting webSettingFrom(std::optional<std::string_view> key) {
    if (!key) return {};
    return rigctl::listenSettingFrom(*key, "Web=" + std::string(*key), kDefaultPort);
}

bool takeWebOption(const std::vector<std::string>& args, std::size_t& at, std::optional<rigctl::ListenOption>& option) {
    return rigctl::takeListenOption(args, at, "--web", kDefaultPort, option);
}

rigctl::ServiceSetting chosenWebSetting(const std::optional<rigctl::ListenOption>& option,
                                        const std::optional<std::string>& key) {
    if (option) return rigctl::listenSettingFrom(option->text, option->typed, kDefaultPort);
    return webSettingFrom(key);
}

}  // namespace tovirel::web
