#include "linux/page_service.h"

#include "i18n/i18n.h"
#include "web/web_setting.h"

namespace tovirel::posix {
namespace {

std::vector<std::string> addressesOn(const net::ListenHost& host, std::uint16_t port, const MachineNames& names,
                                     std::string_view token) {
    return web::pageAddresses(host, port, names.addresses(), names.localName(), token);
}

}  // namespace

PageService::PageService(const web::Station& station, EventLoop& loop, const std::string& settingsPath)
    : loop_(loop),
      token_(webTokenPath(settingsPath)),
      rules_(host_, 0, names_, token_),
      site_(station, rules_),
      server_(site_, loop),
      live_(site_, station.session, [this] {
          publishing_ = loop_.runAfter(std::chrono::milliseconds(0), [this] {
              publishing_.reset();
              if (const auto event = live_.takeEvent()) server_.publish(*event);
          });
      }) {}

PageService::~PageService() {
    if (publishing_) loop_.cancel(*publishing_);
}

std::optional<std::string> PageService::listen(const net::ListenSetting& setting) {
    host_ = setting.host;
    if (host_.beyondLoopback() && !token_.tokenMadeIfMissing()) {
        return i18n::text(i18n::Msg::WebTokenNotWritten, token_.path());
    }
    if (auto problem = server_.listen(host_, setting.port)) return problem;
    rules_.setPlace(host_, server_.port());
    return std::nullopt;
}

std::vector<std::string> PageService::addresses() const {
    return addressesOn(host_, server_.port(), names_, token_.token().value_or(""));
}

PageAddresses pageAddressesFor(const net::ListenSetting& setting, TokenFile& token, const MachineNames& names) {
    std::string secret;
    if (setting.host.beyondLoopback()) {
        const auto made = token.tokenMadeIfMissing();
        if (!made) return {{}, token.path()};
        secret = *made;
    }
    return {addressesOn(setting.host, setting.port, names, secret), std::nullopt};
}

}  // namespace tovirel::posix
