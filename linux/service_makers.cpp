#include "linux/service_makers.h"

#include <memory>

#include "linux/page_module.h"
#include "linux/rigctl_listener.h"

namespace tovirel::posix {

station::ServiceMakers serviceMakers(EventLoop& loop, const std::string& settingsPath) {
    return {
        [&loop](rigctl::Rig& rig) { return std::make_unique<RigctlListener>(rig, loop); },
        [&loop, settingsPath](const web::Station& shown) { return pageServerFromModule(shown, loop, settingsPath); },
    };
}

}  // namespace tovirel::posix
