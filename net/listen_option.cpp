#include "net/listen_option.h"

namespace tovirel::net {

bool takeOption(const std::vector<std::string>& args, std::size_t& at, std::string_view name,
                const std::optional<std::string>& alone, std::optional<ListenOption>& option) {
    const std::string& arg = args[at];
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        option = ListenOption{arg.substr(name.size() + 1), arg};
        return true;
    }
    if (arg != name) return false;
    if (at + 1 < args.size() && !args[at + 1].starts_with("-")) {
        ++at;
        option = ListenOption{args[at], arg + " " + args[at]};
        return true;
    }
    if (!alone) return false;
    option = ListenOption{*alone, arg};
    return true;
}

bool takeListenOption(const std::vector<std::string>& args, std::size_t& at, std::string_view name,
                      std::uint16_t defaultPort, std::optional<ListenOption>& option) {
    return takeOption(args, at, name, std::to_string(defaultPort), option);
}

}  // namespace tovirel::net
