// The command line's options of the service, which only the Linux program has.
#include "rigctl/service_setting.h"

namespace tovirel::rigctl {

bool takeRigctlOption(const std::vector<std::string>& args, std::size_t& at, std::optional<net::ListenOption>& option) {
    return net::takeListenOption(args, at, "--rigctl", kDefaultPort, option);
}

bool takeServiceOption(const std::vector<std::string>& args, std::size_t& at, ServiceOptions& options) {
    return takeRigctlOption(args, at, options.listen) ||
           net::takeOption(args, at, "--rigctl-allow", std::nullopt, options.allow);
}

}  // namespace tovirel::rigctl
