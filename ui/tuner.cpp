#include "ui/tuner.h"

#include <utility>

namespace tovirel::ui {

Tuner::Tuner(TunerView& view, Clipboard& clipboard, Session& session)
    : view_(view), clipboard_(clipboard), session_(session) {
    session_.addObserver(*this);
}

Tuner::~Tuner() { session_.removeObserver(*this); }

void Tuner::refresh() {
    copyingToClipboard([this] { session_.refresh(); });
}

void Tuner::channelButtonClick(int channel) {
    copyingToClipboard([&] { session_.selectChannel(channel); });
}

void Tuner::bandButtonClick(BandNumber band) {
    copyingToClipboard([&] { session_.selectBand(band); });
}

void Tuner::powerButtonClick() { session_.pressPower(); }

// With the setup panel's choices of the moment, which stay the session's
// for the refreshes the window does not start. A busy clipboard must not
// leave the radio untuned while the display already shows the new
// frequency: the word still goes out, then the error is reported.
void Tuner::copyingToClipboard(const std::function<void()>& action) {
    session_.setDisplayChoices({view_.crystalText(), view_.separatorIndex()});
    copyToClipboard_ = true;
    clipboardError_ = nullptr;
    try {
        action();
    } catch (...) {
        copyToClipboard_ = false;
        throw;
    }
    copyToClipboard_ = false;
    if (clipboardError_) std::rethrow_exception(std::exchange(clipboardError_, nullptr));
}

void Tuner::sessionChanged(const Session& session, const SessionChange& change) {
    if (change.enabledButtons) enableChannelButtons(session);
    if (change.channelCaptions) {
        if (const auto captions = session.channelCaptions()) {
            for (int k = 1; k <= kChannelsPerBand; ++k) view_.setChannelCaption(k, (*captions)[k - 1]);
        }
    }
    if (change.enabledButtons) {
        for (BandNumber band : kBandsLowToHigh) view_.setBandEnabled(band, band != session.bandOnShow());
    }
    if (change.displayText) {
        view_.setDisplayText(session.displayText());
        if (copyToClipboard_) copyDisplayToClipboard();
    }
    if (change.powerCaption) view_.setPowerCaption(session.powerCaption());
}

void Tuner::enableChannelButtons(const Session& session) {
    const int selected = session.selectedChannel();
    for (int k = 1; k <= kChannelsPerBand; ++k) view_.setChannelEnabled(k, k != selected);
}

void Tuner::copyDisplayToClipboard() {
    try {
        clipboard_.setText(view_.displayText());
    } catch (...) {
        clipboardError_ = std::current_exception();
    }
}

}  // namespace tovirel::ui
