#pragma once

#include <exception>
#include <functional>

#include "tuning/session.h"
#include "tuning/tuner_state.h"
#include "ui/clipboard.h"
#include "ui/tuner_view.h"

namespace tovirel::ui {

// The window's side of the session: its buttons act on the session with
// the setup panel's choices of the moment, every change of the session is
// drawn on its controls, and only its own band, channel and OK actions put
// the display on the clipboard.
class Tuner : private SessionObserver {
public:
    Tuner(TunerView& view, Clipboard& clipboard, Session& session);
    ~Tuner() override;
    Tuner(const Tuner&) = delete;
    Tuner& operator=(const Tuner&) = delete;

    void refresh();
    // Button1Click … Button10Click.
    void channelButtonClick(int channel);
    // Button11Click (14), Button12Click (7), Button13Click (3).
    void bandButtonClick(BandNumber band);
    void powerButtonClick();

private:
    void sessionChanged(const Session& session, const SessionChange& change) override;
    void enableChannelButtons(const Session& session);
    void copyDisplayToClipboard();
    void copyingToClipboard(const std::function<void()>& action);

    TunerView& view_;
    Clipboard& clipboard_;
    Session& session_;
    bool copyToClipboard_ = false;
    std::exception_ptr clipboardError_;
};

}  // namespace tovirel::ui
