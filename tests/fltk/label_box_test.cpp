// The power button's label box on the real form: it takes as many
// characters as the label keeps, Cyrillic ones too, typed or pasted, and a
// longer label the program puts there stays whole. Needs an X display.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "fltk/form.h"
#include "fltk/look.h"

// After ours: X11's headers define macros such as None.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace tovirel::fltk {
namespace {

using ui::ControlId;

Fl_Input* inputHolding(Fl_Widget& widget, std::string_view text) {
    auto* input = dynamic_cast<Fl_Input*>(&widget);
    if (input != nullptr && input->value() == text) return input;
    Fl_Group* group = widget.as_group();
    for (int i = 0; group != nullptr && i < group->children(); ++i) {
        if (Fl_Input* found = inputHolding(*group->child(i), text)) return found;
    }
    return nullptr;
}

// What FLTK hands a text box for a key or a paste.
void deliver(Fl_Input& input, int event, std::string_view text, int key) {
    std::string bytes(text);
    Fl::e_keysym = key;
    Fl::e_state = 0;
    Fl::e_text = bytes.data();
    Fl::e_length = static_cast<int>(bytes.size());
    input.handle(event);
}

// One key per character, as a keyboard types them.
void type(Fl_Input& input, std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t next = at + 1;
        while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
        deliver(input, FL_KEYBOARD, utf8.substr(at, next - at), 'a');
        at = next;
    }
}

TEST(LabelBox, TakesSixCharactersTypedOrPastedAndKeepsALongerLabelItWasGiven) {
    fl_open_display();
    prepareLook();
    Form form(ScreenScale(96), {});
    form.show();
    form.setVisible(ControlId::SetupPanel, true);
    form.setText(ControlId::PowerLabelEdit, "marker");
    Fl_Input* box = inputHolding(*Fl::first_window(), "marker");
    ASSERT_NE(box, nullptr);
    box->take_focus();
    // Positions count bytes: a Cyrillic letter takes two.
    const auto select = [](int from, int to) { return [=](Fl_Input& input) { input.position(to, from); }; };
    const auto selectNothing = [](Fl_Input& input) { input.position(input.size()); };
    struct Case {
        const char* name;
        const char* before;
        std::function<void(Fl_Input&)> selection;
        std::function<void(Fl_Input&)> edit;
        const char* after;
    };
    const Case cases[] = {
        {"seven Latin keys", "", selectNothing, [](Fl_Input& i) { type(i, "QRP7890"); }, "QRP789"},
        {"seven Cyrillic keys", "", selectNothing, [](Fl_Input& i) { type(i, "АНТЕННА"); }, "АНТЕНН"},
        {"a key at the start of a full box", "QRP789", [](Fl_Input& i) { i.position(0); },
         [](Fl_Input& i) { type(i, "X"); }, "QRP789"},
        {"a paste", "", selectNothing, [](Fl_Input& i) { deliver(i, FL_PASTE, "Антенна1", 0); }, "Антенн"},
        {"a paste over a selection", "АБВГДЕ", select(4, 8), [](Fl_Input& i) { deliver(i, FL_PASTE, "жзи", 0); },
         "АБжзДЕ"},
        {"a key over the whole text", "Ёлка12", select(0, 10), [](Fl_Input& i) { type(i, "Ж"); }, "Ж"},
        {"a longer label from the file", "ABCDEFGH", selectNothing, [](Fl_Input& i) { type(i, "X"); }, "ABCDEFGH"},
        {"and shortened", "ABCDEFGH", selectNothing, [](Fl_Input& i) { deliver(i, FL_KEYBOARD, "\b", FL_BackSpace); },
         "ABCDEFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.setText(ControlId::PowerLabelEdit, c.before);
        c.selection(*box);
        c.edit(*box);
        EXPECT_EQ(form.text(ControlId::PowerLabelEdit), c.after);
    }
}

}  // namespace
}  // namespace tovirel::fltk
