#include "linux/own_names.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "linux/socket_address.h"

namespace tovirel::posix {
namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

std::string systemHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return lowerCase(name);
}

std::vector<net::IpAddress> interfaceAddresses() {
    std::vector<net::IpAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* each = list; each != nullptr; each = each->ifa_next) {
        if (each->ifa_addr == nullptr) continue;
        const int family = each->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const net::IpAddress address = peerAddressOf(each->ifa_addr).address;
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
    }
    freeifaddrs(list);
    return addresses;
}

}  // namespace

void MachineNames::read() const {
    hostName_ = systemHostName();
    addresses_ = interfaceAddresses();
}

bool MachineNames::isOwnName(std::string_view name) const {
    const auto known = [this, name] { return !hostName_.empty() && (name == hostName_ || name == localName()); };
    if (known()) return true;
    read();
    return known();
}

bool MachineNames::isOwnAddress(const net::IpAddress& address) const {
    const auto known = [this, &address] {
        return std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end();
    };
    if (known()) return true;
    read();
    return known();
}

}  // namespace tovirel::posix
