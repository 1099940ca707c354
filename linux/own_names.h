#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/access.h"

namespace tovirel::posix {

// The machine's host name, that name under ".local" (mDNS), and the
// addresses of its interfaces, read again when a request names one not
// known yet (an address the network gave since).
class MachineNames final : public web::OwnNames {
public:
    MachineNames() { read(); }

    bool isOwnName(std::string_view name) const override;
    bool isOwnAddress(const net::IpAddress& address) const override;
    // "name.local", as a phone on the same network may find it; empty
    // without a host name.
    std::string localName() const { return hostName_.empty() ? std::string() : hostName_ + ".local"; }
    const std::vector<net::IpAddress>& addresses() const { return addresses_; }

private:
    void read() const;

    mutable std::string hostName_;
    mutable std::vector<net::IpAddress> addresses_;
};

}  // namespace tovirel::posix
