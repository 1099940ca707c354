// The form built in each language as the program starts it: the settings
// file's Language key read first, captions read back from FLTK's widgets,
// and a picture of each left in the build folder to look at. Needs an X
// display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fltk/form.h"
#include "fltk/look.h"
#include "linux/settings_store.h"
#include "tests/support/pinned_language.h"

// After ours: X11's headers define macros such as None.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace tovirel::fltk {
namespace {

using i18n::Language;

// Every label in the widget tree, hidden ones too: the setup panel's are.
void collectLabels(Fl_Widget& widget, std::set<std::string>& labels) {
    if (widget.label() != nullptr && *widget.label() != '\0') labels.insert(widget.label());
    Fl_Group* group = widget.as_group();
    if (group == nullptr) return;
    for (int i = 0; i < group->children(); ++i) collectLabels(*group->child(i), labels);
}

void settle() {
    for (int i = 0; i < 20; ++i) Fl::wait(0.02);
}

void photograph(Fl_Window& window, const std::string& name) {
    settle();
    const std::string command = "import -window " + std::to_string(fl_xid(&window)) + " " + name;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(FormLanguage, TheLanguageKeyNamesTheCaptionsOverTheSystemsLanguage) {
    fl_open_display();
    prepareLook();
    struct Case {
        std::string_view key;
        Language system;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    const Case cases[] = {
        {"ru", Language::en,
         {"Диапазон", "20 м", "80 м", "Центральная частота ", "МГц", "Порт не открыт!", "Выкл.", "Setup", "Кварц(КГц)",
          "Название", "кнопки", "Порт", "OK", "Разделитель", "Точка", "Запятая"},
         {"Band", "Off", "Port not open!"}},
        {"en", Language::ru,
         {"Band", "20 m", "80 m", "Centre frequency ", "MHz", "Port not open!", "Off", "Setup", "Xtal(kHz)", "Button",
          "label", "Port", "OK", "Separator", "Point", "Comma"},
         {"Диапазон", "Выкл.", "Порт не открыт!"}},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tovirel-form-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        const testing_support::PinnedLanguage system(c.system);
        const std::string settings = (folder / "tovirel.ini").string();
        std::ofstream(settings) << "[setting]\nLanguage=" << c.key << "\n";
        chooseStoredLanguage(posix::PosixSettingsStore(settings));

        Form form(ScreenScale(96), {{"/dev/ttyS0", "serial8250 (ttyS0)"}});
        form.show();
        std::set<std::string> labels;
        collectLabels(form.window(), labels);
        for (const std::string& text : c.shown) EXPECT_TRUE(labels.contains(text)) << c.key << ": " << text;
        for (const std::string& text : c.notShown) EXPECT_FALSE(labels.contains(text)) << c.key << ": " << text;

        const std::string language(c.key);
        form.setVisible(ui::ControlId::PortNotOpenLabel, true);
        photograph(form.window(), "window-" + language + ".png");
        for (ui::ControlId id : {ui::ControlId::CentreFrequencyLabel, ui::ControlId::MegahertzLabel,
                                 ui::ControlId::FrequencyDisplay, ui::ControlId::PowerLabel, ui::ControlId::PowerButton,
                                 ui::ControlId::SetupButton, ui::ControlId::PortNotOpenLabel}) {
            form.setVisible(id, false);
        }
        form.setVisible(ui::ControlId::SetupPanel, true);
        photograph(form.window(), "window-setup-" + language + ".png");
        form.window().hide();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tovirel::fltk
