#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/listen_setting.h"
#include "web/site.h"

namespace tovirel::web {

// The phone's page on the system's HTTP server.
class PageServer {
public:
    virtual ~PageServer() = default;
    // Beyond loopback the token is made first, if there is none yet; the
    // place and the reason when it cannot listen.
    virtual std::optional<std::string> listen(const net::ListenSetting& setting) = 0;
    // Where to open it.
    virtual std::vector<std::string> addresses() const = 0;
    // The port or the label changed: the open pages hear of it.
    virtual void changed() = 0;
    virtual void tellJournal(TapJournal& journal) = 0;
};

}  // namespace tovirel::web
