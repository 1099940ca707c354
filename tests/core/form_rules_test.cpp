/*
 * Checks the window's rules for focus and text colour as plain functions, with no window on
 * screen. The focus tests hand nextTabStop and focusAfterLeaving an AllBut, which answers from a
 * set of hidden or greyed controls, and compare the control that comes back, or none. Their rows
 * share no state, since a new AllBut is built for each. The colour test keeps one TextColours
 * throughout and depends on the order of its calls.
 */
#include "ui/form_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tovirel::ui {
namespace {

using enum ControlId;

// Focus as a window gives it: every control but the hidden or greyed ones
// and those inside them.
struct AllBut : FocusableControls {
    explicit AllBut(std::set<ControlId> away) : away(std::move(away)) {}
    // Climbs from the control through its parents and stops at MainForm, which is not looked up
    // itself. So one entry for a panel also shuts out what lies inside it. The parents must lead
    // to MainForm, or the loop would not end.
    bool canFocus(ControlId id) const override {
        for (ControlId at = id; at != MainForm; at = layoutOf(at).parent) {
            if (away.contains(at)) return false;
        }
        return true;
    }
    std::set<ControlId> away;
};

// The window as it starts, the setup panel hidden, and in setup mode.
const std::set<ControlId> kRunning = {SetupPanel};
const std::set<ControlId> kInSetup = {FrequencyDisplay, PowerButton, SetupButton};

TEST(FormRules, TabWalksTheStopsThatCanTakeTheFocusRoundTheTabOrder) {
    struct Case {
        const char* name;
        std::optional<ControlId> from;
        bool forward;
        std::set<ControlId> away;
        std::optional<ControlId> next;
    };
    // The starting control need not be able to take the focus: on the way into the setup panel
    // PowerButton is itself away and only marks where the search begins. In the last row the
    // search comes round to ChannelButton1 and answers none, not the control it started from.
    const Case cases[] = {
        {"from none, the first", std::nullopt, true, kRunning, ChannelButton1},
        {"from none going back, the last", std::nullopt, false, kRunning, SetupButton},
        {"the next", ChannelButton3, true, kRunning, ChannelButton4},
        {"the one before", ChannelButton3, false, kRunning, ChannelButton2},
        {"a greyed one is passed", ChannelButton3, true, {SetupPanel, ChannelButton4}, ChannelButton5},
        {"the bands, then the last channel", Band80Button, true, kRunning, ChannelButton10},
        {"into the frequency panel", ChannelButton10, true, kRunning, FrequencyDisplay},
        {"round the end", SetupButton, true, kRunning, ChannelButton1},
        {"round the start", ChannelButton1, false, kRunning, SetupButton},
        {"into the setup panel", PowerButton, true, kInSetup, CrystalBox},
        {"through it", PortBox, true, kInSetup, SeparatorGroup},
        {"and out of it", SeparatorGroup, true, kInSetup, ChannelButton1},
        {"none when only the focused one can", ChannelButton1, true, {BandPanel, FrequencyPanel, ChannelButton2,
         ChannelButton3, ChannelButton4, ChannelButton5, ChannelButton6, ChannelButton7, ChannelButton8, ChannelButton9,
         Band20Button, Band40Button, Band80Button, ChannelButton10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextTabStop(c.from, c.forward, AllBut(c.away)), c.next);
    }
}

// A form may ask before the control goes (Windows) or after (FLTK): either
// way the focus never goes to it, nor into it.
TEST(FormRules, FocusLeavingAControlGoesOnAfterItAndNeverIntoIt) {
    struct Case {
        const char* name;
        ControlId leaving;
        std::set<ControlId> away;
        std::optional<ControlId> next;
    };
    // In the last row AllBut would still let FrequencyDisplay take the focus, but it lies inside
    // the panel that is leaving, so it is not offered and the answer is none.
    const Case cases[] = {
        {"a channel button greys", ChannelButton3, kRunning, ChannelButton4},
        {"asked after it greyed", ChannelButton3, {SetupPanel, ChannelButton3}, ChannelButton4},
        {"the last channel button greys", ChannelButton10, kRunning, FrequencyDisplay},
        {"OK hides the setup panel", SetupPanel, kInSetup, ChannelButton1},
        {"asked before it hides, the rest shown", SetupPanel, {}, SetupButton},
        {"asked after it hid", SetupPanel, {SetupPanel, FrequencyDisplay, PowerButton, SetupButton}, ChannelButton1},
        {"the frequency panel with all inside it", FrequencyPanel, {}, ChannelButton1},
        {"nothing else can take it", FrequencyPanel, {ChannelButton1, ChannelButton2, ChannelButton3, ChannelButton4,
         ChannelButton5, ChannelButton6, ChannelButton7, ChannelButton8, ChannelButton9, Band20Button, Band40Button,
         Band80Button, ChannelButton10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusAfterLeaving(c.leaving, AllBut(c.away)), c.next);
    }
}

TEST(FormRules, ASetTextColourStandsOverTheTablesForItsControlAlone) {
    TextColours colours;
    EXPECT_EQ(colours.of(PortLabel), SystemColour::WindowText) << "the window's, inherited";
    EXPECT_EQ(colours.of(PortNotOpenLabel), SystemColour::Red) << "its own in the table";
    // Both directions are tried, a plain label made red and a red one made plain, so a set colour
    // wins even where the table has its own. CrystalLabel and SetupPanel then show that it reaches
    // neither another label nor the panel.
    colours.set(PortLabel, SystemColour::Red);
    colours.set(PortNotOpenLabel, SystemColour::WindowText);
    EXPECT_EQ(colours.of(PortLabel), SystemColour::Red);
    EXPECT_EQ(colours.of(PortNotOpenLabel), SystemColour::WindowText);
    EXPECT_EQ(colours.of(CrystalLabel), SystemColour::WindowText);
    EXPECT_EQ(colours.of(SetupPanel), SystemColour::WindowText);
}

}  // namespace
}  // namespace tovirel::ui
