#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "linux/event_loop.h"
#include "linux/own_names.h"
#include "linux/web_server.h"
#include "linux/web_token.h"
#include "net/listen_setting.h"
#include "web/access.h"
#include "web/live_state.h"
#include "web/page_server.h"
#include "web/site.h"

namespace tovirel::posix {

// The phone's page beside the frequency service, on the program's event
// loop: the site, its access rules, the HTTP server and the live events.
class PageService final : public web::PageServer {
public:
    PageService(const web::Station& station, EventLoop& loop, const std::string& settingsPath);
    ~PageService() override;
    PageService(const PageService&) = delete;
    PageService& operator=(const PageService&) = delete;

    // Beyond loopback the token is made first, if there is none yet; the
    // place and the reason when it cannot listen.
    std::optional<std::string> listen(const net::ListenSetting& setting) override;
    // Where to open it (web::pageAddresses).
    std::vector<std::string> addresses() const override;
    void changed() override { live_.changed(); }
    void tellJournal(web::TapJournal& journal) override { site_.tellJournal(journal); }

private:
    EventLoop& loop_;
    MachineNames names_;
    TokenFile token_;
    net::ListenHost host_;
    web::AccessRules rules_;
    web::Site site_;
    WebServer server_;
    web::LiveState live_;
    std::optional<EventLoop::TimerId> publishing_;
};

}  // namespace tovirel::posix
