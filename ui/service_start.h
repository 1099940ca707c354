#pragma once

#include <functional>
#include <optional>
#include <string>

#include "rigctl/service_setting.h"
#include "ui/main_window.h"

namespace tovirel::ui {

// Listens where the setting says; the system's reason when it cannot.
using StartListening = std::function<std::optional<std::string>(const rigctl::ServiceSetting&)>;

// The frequency service beside the window, started as soon as the settings
// are loaded, as they and the command line ask. A problem is told once, in
// a box that waits its turn, and the window works on without the service.
// True when the service listens.
bool startWindowService(MainWindow& window, const rigctl::ServiceSetting& setting, const StartListening& listen);

}  // namespace tovirel::ui
