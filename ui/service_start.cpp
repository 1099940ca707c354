#include "ui/service_start.h"

#include "i18n/i18n.h"

namespace tovirel::ui {

bool startWindowService(MainWindow& window, const rigctl::ServiceSetting& setting, const StartListening& listen) {
    if (!setting.problem.empty()) {
        window.queueMessage(i18n::text(i18n::Msg::RigctlSettingOff, setting.problem));
        return false;
    }
    if (!setting.enabled) return false;
    const auto reason = listen(setting);
    if (reason) window.queueMessage(i18n::text(i18n::Msg::RigctlCouldNotStart, *reason));
    return !reason;
}

}  // namespace tovirel::ui
