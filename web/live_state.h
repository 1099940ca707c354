#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tuning/session.h"
#include "web/page_state.h"
#include "web/site.h"

namespace tovirel::web {

// The open pages' news: every change of the session, the port or the label
// asks for one look at the next turn of the loop, which gives an event only
// when what the page shows has changed since the last.
class LiveState : private SessionObserver {
public:
    // callSoon: takeEvent() is to run once at the loop's next turn.
    LiveState(Site& site, Session& session, std::function<void()> callSoon);
    ~LiveState() override;
    LiveState(const LiveState&) = delete;
    LiveState& operator=(const LiveState&) = delete;

    // The port or the label changed.
    void changed();
    std::optional<std::string> takeEvent();

private:
    void sessionChanged(const Session& session, const SessionChange& change) override;

    Site& site_;
    Session& session_;
    std::function<void()> callSoon_;
    PageState sent_;
    bool called_ = false;
};

}  // namespace tovirel::web
