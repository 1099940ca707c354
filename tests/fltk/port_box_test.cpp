// The port box on the real form over the real behaviour, with fakes behind
// the behaviour: its list shows what each port is, and a choice from it
// puts the port's path in the box, opens that path and keeps it. Needs an
// X display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fltk/form.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_settings.h"
#include "tests/support/fake_tuner_view.h"
#include "tests/support/recording_port.h"

// After ours: X11's headers define macros such as None.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/x.H>

namespace tovirel::fltk {
namespace {

using ui::ControlId;

Fl_Input_Choice* portBoxIn(Fl_Widget& widget) {
    if (auto* box = dynamic_cast<Fl_Input_Choice*>(&widget)) return box;
    Fl_Group* group = widget.as_group();
    for (int i = 0; group != nullptr && i < group->children(); ++i) {
        if (Fl_Input_Choice* found = portBoxIn(*group->child(i))) return found;
    }
    return nullptr;
}

TEST(PortBox, ListsWhatEachPortIsAndAChoiceTakesItsPath) {
    fl_open_display();
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_";
    const std::vector<ui::ListedPort> ports = {
        {byId + "A50285BI-if00-port0", "FT232R USB UART (ttyUSB0)"},
        {byId + "A9K2L1XQ-if00-port0", "FT232R USB UART (ttyUSB1)"},
        {"/dev/ttyUSB2", "USB-Serial & Co @ 1 (ttyUSB2)"},
    };
    Form form(ScreenScale(96), ports);
    std::vector<std::string> log;
    testing_support::RecordingPort port{log};
    testing_support::FakeDialogs dialogs;
    testing_support::FakeClipboard clipboard;
    testing_support::MemorySettingsStore store;
    station::Station station(port, store, {});
    ui::MainWindow window({form, dialogs, clipboard, {}}, station);
    form.attach(&window);
    Fl_Input_Choice* box = portBoxIn(form.window());
    ASSERT_NE(box, nullptr);

    const Fl_Menu_Item* items = box->menubutton()->menu();
    ASSERT_EQ(box->menubutton()->size(), static_cast<int>(ports.size()) + 1);
    EXPECT_STREQ(items[0].label(), "FT232R USB UART (ttyUSB0)");
    EXPECT_STREQ(items[1].label(), "FT232R USB UART (ttyUSB1)");
    EXPECT_STREQ(items[2].label(), "USB-Serial && Co @@ 1 (ttyUSB2)") << "drawn as written";

    // The first start takes the list's first place, as the Windows list's.
    window.windowShown();
    EXPECT_EQ(form.text(ControlId::PortBox), ports[0].name);
    log.clear();

    box->menubutton()->value(1);
    box->menubutton()->do_callback();
    EXPECT_EQ(form.text(ControlId::PortBox), ports[1].name);
    EXPECT_STREQ(box->input()->tooltip(), ports[1].name.c_str()) << "the whole path on hovering";
    EXPECT_EQ(form.selectedIndex(ControlId::PortBox), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"close", "open " + ports[1].name}));
    form.attach(nullptr);
}

}  // namespace
}  // namespace tovirel::fltk
