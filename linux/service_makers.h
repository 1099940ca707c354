#pragma once

#include <string>

#include "linux/event_loop.h"
#include "station/station.h"

namespace tovirel::posix {

// The frequency service and the phone's page on the program's event loop;
// the page's token beside the settings file. The page's server comes from
// its module, loaded only when a page is asked for.
station::ServiceMakers serviceMakers(EventLoop& loop, const std::string& settingsPath);

}  // namespace tovirel::posix
