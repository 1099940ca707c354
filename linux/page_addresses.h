#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/own_names.h"
#include "linux/web_token.h"
#include "net/listen_setting.h"

namespace tovirel::posix {

// Where to open the page on this machine (web::pageAddresses).
std::vector<std::string> pageAddressesOn(const net::ListenHost& host, std::uint16_t port, const MachineNames& names,
                                         std::string_view token);

// The page's addresses for a setting, with the token when one is needed
// (made if missing); the token file's path when it cannot be written.
struct PageAddresses {
    std::vector<std::string> addresses;
    std::optional<std::string> unwritableToken;
};
PageAddresses pageAddressesFor(const net::ListenSetting& setting, TokenFile& token, const MachineNames& names);

}  // namespace tovirel::posix
