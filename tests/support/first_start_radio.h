#pragma once

#include "rigctl/protocol.h"
#include "settings/settings_file.h"
#include "tests/support/fake_tuner_view.h"
#include "tuning/session.h"

namespace tovirel::testing_support {

// The tuning state a first start's settings give, before its first refresh.
inline TunerState firstStartState() {
    const Settings first;
    TunerState state;
    state.ChanCode20 = first.channel20;
    state.ChanCode40 = first.channel40;
    state.ChanCode80 = first.channel80;
    state.Band = first.band;
    return state;
}

// The radio as a first start leaves it: 40 m, channel 1, on, its opening
// word forgotten so a test sees only what it sends.
struct FirstStartRadio {
    FirstStartRadio() {
        session.state() = firstStartState();
        session.refresh();
        sender.words.clear();
    }

    RecordingSender sender;
    Session session{sender};
    rigctl::SessionRig rig{session};
};

}  // namespace tovirel::testing_support
