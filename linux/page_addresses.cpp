#include "linux/page_addresses.h"

#include "web/access.h"

namespace tovirel::posix {

std::vector<std::string> pageAddressesOn(const net::ListenHost& host, std::uint16_t port, const MachineNames& names,
                                         std::string_view token) {
    return web::pageAddresses(host, port, names.addresses(), names.localName(), token);
}

PageAddresses pageAddressesFor(const net::ListenSetting& setting, TokenFile& token, const MachineNames& names) {
    std::string secret;
    if (setting.host.beyondLoopback()) {
        const auto made = token.tokenMadeIfMissing();
        if (!made) return {{}, token.path()};
        secret = *made;
    }
    return {pageAddressesOn(setting.host, setting.port, names, secret), std::nullopt};
}

}  // namespace tovirel::posix
