#include "linux/window_program.h"

#include <FL/Fl.H>

#include <cstdlib>
#include <exception>
#include <iostream>

#include "linux/fltk_clipboard.h"
#include "linux/fltk_dialogs.h"
#include "linux/fltk_form.h"
#include "linux/port_catalog.h"
#include "linux/quit_signals.h"
#include "linux/screen_scale.h"
#include "linux/serial_port.h"
#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "linux/x_display.h"
#include "ui/main_window.h"

namespace tovirel::posix {
namespace {

ScreenScale desktopScale() { return ScreenScale(desktopDpi(xResources(), std::getenv("GDK_SCALE"))); }

}  // namespace

int runWindowProgram(const std::string& title) {
    if (!openXDisplay()) {
        const char* name = std::getenv("DISPLAY");
        std::cerr << title << ": нет X-дисплея для окна (DISPLAY=" << (name == nullptr ? "" : name)
                  << ").\nБез окна работает «" << title << " tune ЧАСТОТА»; справка: " << title << " --help\n";
        return 1;
    }
    const ScreenScale scale = desktopScale();
    FltkDialogs dialogs(title, scale);
    try {
        FltkForm form(scale, serialPortNames());
        FltkClipboard clipboard;
        PosixSerialPort port;
        PosixSettingsStore settingsStore(settingsLocation());
        ui::MainWindow window({form, dialogs, clipboard, port, settingsStore, kSettingsFormat});
        form.attach(&window);
        const QuitOnSignals quitOnSignals([&form] { form.close(); });
        form.show();
        Fl::run();
        window.FormDestroy();
        form.attach(nullptr);
    } catch (const std::exception& error) {
        dialogs.showError(ui::errorBoxText(error.what()));
    }
    return 0;
}

}  // namespace tovirel::posix
