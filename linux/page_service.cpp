#include "linux/page_service.h"

#include "i18n/i18n.h"
#include "linux/page_addresses.h"

namespace tovirel::posix {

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
    return pageAddressesOn(host_, server_.port(), names_, token_.token().value_or(""));
}

}  // namespace tovirel::posix
