#include "web/live_state.h"

namespace tovirel::web {

LiveState::LiveState(Site& site, Session& session, std::function<void()> callSoon)
    : site_(site), session_(session), callSoon_(std::move(callSoon)), sent_(site.state()) {
    session_.addObserver(*this);
}

LiveState::~LiveState() { session_.removeObserver(*this); }

void LiveState::sessionChanged(const Session&, const SessionChange&) { changed(); }

void LiveState::changed() {
    if (called_) return;
    called_ = true;
    callSoon_();
}

std::optional<std::string> LiveState::takeEvent() {
    called_ = false;
    PageState now = site_.state();
    if (now == sent_) return std::nullopt;
    sent_ = std::move(now);
    return stateEvent(sent_);
}

}  // namespace tovirel::web
