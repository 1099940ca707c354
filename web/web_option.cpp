// The page's command line option, which only the Linux program has.
#include "web/web_setting.h"

namespace tovirel::web {

bool takeWebOption(const std::vector<std::string>& args, std::size_t& at, std::optional<net::ListenOption>& option) {
    return net::takeListenOption(args, at, "--web", kDefaultPort, option);
}

}  // namespace tovirel::web
