#include "fltk/dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "fltk/look.h"
#include "i18n/i18n.h"
#include "ui/layout.h"

namespace tovirel::fltk {
namespace {

// The stop sign: a red disc with a white cross.
class StopIcon : public Fl_Widget {
public:
    StopIcon(int x, int y, int size) : Fl_Widget(x, y, size, size) {}

    void draw() override {
        fl_color(fl_rgb_color(208, 0, 0));
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, std::max(2, w() / 10));
        const int inset = w() * 3 / 10;
        fl_line(x() + inset, y() + inset, x() + w() - inset, y() + h() - inset);
        fl_line(x() + w() - inset, y() + inset, x() + inset, y() + h() - inset);
        fl_line_style(0);
    }
};

// Over the middle of the program's window, or of the screen before it shows.
void placeOverProgram(Fl_Window& box) {
    int left = 0, top = 0, width = Fl::w(), height = Fl::h();
    if (Fl_Window* program = Fl::first_window(); program != nullptr && program->shown()) {
        left = program->x();
        top = program->y();
        width = program->w();
        height = program->h();
    }
    box.position(std::max(0, left + (width - box.w()) / 2), std::max(0, top + (height - box.h()) / 2));
}

}  // namespace

void Dialogs::showMessage(std::string_view text) { showBox(text, false); }

void Dialogs::showError(std::string_view text) { showBox(text, true); }

void Dialogs::showBox(std::string_view text, bool stopIcon) {
    prepareLook();
    const FltkFont font = fltkFont(*ui::layoutOf(ui::ControlId::MainForm).font, scale_);
    const std::string label = fltkLabel(text, false);
    fl_font(font.face, font.size);
    int textWidth = 0, textHeight = 0;
    fl_measure(label.c_str(), textWidth, textHeight, 1);

    const int margin = scale_(12);
    const int iconSize = stopIcon ? scale_(32) : 0;
    const int buttonWidth = scale_(75), buttonHeight = scale_(23);
    const int textLeft = margin + (stopIcon ? iconSize + margin : 0);
    const int bodyHeight = std::max(iconSize, textHeight);
    const int width = std::max(textLeft + textWidth + margin, buttonWidth + 2 * margin);
    const int height = margin + bodyHeight + margin + buttonHeight + margin;

    Fl_Group::current(nullptr);
    Fl_Double_Window box(width, height);
    box.copy_label(title_.c_str());
    box.xclass("tovirel");
    if (stopIcon) new StopIcon(margin, margin, iconSize);
    auto* message = new Fl_Box(textLeft, margin, textWidth, bodyHeight);
    message->copy_label(label.c_str());
    message->labelfont(font.face);
    message->labelsize(font.size);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* ok =
        new Fl_Return_Button((width - buttonWidth) / 2, height - margin - buttonHeight, buttonWidth, buttonHeight);
    ok->copy_label(i18n::text(i18n::Msg::OkButton).c_str());
    ok->labelfont(font.face);
    ok->labelsize(font.size);
    ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    box.end();
    box.set_modal();
    box.size_range(width, height, width, height);
    placeOverProgram(box);
    box.show();
    ok->take_focus();
    while (box.shown()) Fl::wait();
}

}  // namespace tovirel::fltk
