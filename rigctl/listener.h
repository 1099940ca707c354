#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/listen_setting.h"
#include "rigctl/service.h"

namespace tovirel::rigctl {

// The frequency service on the system's sockets, one implementation per
// platform.
class Listener {
public:
    virtual ~Listener() = default;
    // Where the setting says, for those it lets in; the place and the
    // system's reason when it cannot.
    virtual std::optional<std::string> listen(const net::ListenSetting& setting) = 0;
    virtual std::uint16_t port() const = 0;
    virtual void tellJournal(ServiceJournal& journal) = 0;
};

}  // namespace tovirel::rigctl
