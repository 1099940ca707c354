#include "fltk/window_program.h"

#include <FL/Fl.H>

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>

#include "fltk/clipboard.h"
#include "fltk/dialogs.h"
#include "fltk/window_loop.h"
#include "fltk/form.h"
#include "fltk/quit_signals.h"
#include "fltk/screen_scale.h"
#include "fltk/toolkit_options.h"
#include "fltk/x_display.h"
#include "i18n/i18n.h"
#include "linux/port_catalog.h"
#include "linux/rigctl_listener.h"
#include "linux/serial_port.h"
#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "linux/single_instance.h"
#include "rigctl/service_setting.h"
#include "ui/main_window.h"

namespace tovirel::fltk {
namespace {

ScreenScale desktopScale() { return ScreenScale(desktopDpi(xResources(), std::getenv("GDK_SCALE"))); }

// The frequency service beside the window, a second front-end on its
// session. It starts as soon as the window has loaded the settings; a box
// the start may have asked for waits its turn and holds nothing. A problem
// is told once and the window works on.
class WindowService {
public:
    WindowService(ui::MainWindow& window, posix::EventLoop& loop, const std::optional<rigctl::RigctlOption>& option)
        : rig_(window.session()), listener_(rig_, loop) {
        const rigctl::ServiceSetting setting = rigctl::chosenServiceSetting(option, window.rigctlSetting());
        if (!setting.problem.empty()) {
            window.queueMessage(i18n::text(i18n::Msg::RigctlSettingOff, setting.problem));
            return;
        }
        if (!setting.enabled) return;
        if (const auto reason = listener_.listen(setting.address, setting.port)) {
            window.queueMessage(i18n::text(i18n::Msg::RigctlNotStarted, *reason));
        }
    }
    WindowService(const WindowService&) = delete;
    WindowService& operator=(const WindowService&) = delete;

private:
    rigctl::SessionRig rig_;
    posix::RigctlListener listener_;
};

// Answers later starts with the same settings file; a window with a
// message box open comes to the front too, box and all.
class InstanceAnswers {
public:
    InstanceAnswers(const posix::InstanceListener& listener, Form& form, const posix::PosixSerialPort& port)
        : listener_(listener), form_(form), port_(port) {
        if (listener_.fd() >= 0) Fl::add_fd(listener_.fd(), FL_READ, asked, this);
    }
    ~InstanceAnswers() {
        if (listener_.fd() >= 0) Fl::remove_fd(listener_.fd());
    }
    InstanceAnswers(const InstanceAnswers&) = delete;
    InstanceAnswers& operator=(const InstanceAnswers&) = delete;

private:
    static void asked(int, void* self) { static_cast<InstanceAnswers*>(self)->answer(); }

    void answer() {
        listener_.answer({[this] { raise(); }, [this] { return port_.openPath(); }});
    }

    void raise() {
        bringToFront(form_.window());
        if (Fl_Window* box = Fl::modal(); box != nullptr && box != &form_.window()) bringToFront(*box);
    }

    const posix::InstanceListener& listener_;
    Form& form_;
    const posix::PosixSerialPort& port_;
};

// Claims the settings file for this program; false when another window
// program holds it and was asked to come to the front. One that is just
// ending may hold the name a moment longer without answering.
bool claimOrRaiseHolder(posix::InstanceListener& listener, const std::string& settingsPath) {
    constexpr int kAttempts = 40;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (listener.claim(settingsPath)) return true;
        if (posix::askToRaise(settingsPath)) return false;
        ::usleep(50'000);
    }
    return true;
}

// The loop runs until the window closes; an error escaping it must not
// lose what the user and the clients chose.
void runSavingOnEveryExit(ui::MainWindow& window) {
    try {
        Fl::run();
    } catch (...) {
        window.windowClosed();
        throw;
    }
    window.windowClosed();
}

}  // namespace

int runWindowProgram(const std::string& title, const std::optional<rigctl::RigctlOption>& rigctlOption) {
    const std::string settingsPath = posix::settingsLocation();
    posix::InstanceListener instance;
    if (!claimOrRaiseHolder(instance, settingsPath)) return 0;
    useDefaultToolkitOptions();
    if (!openXDisplay()) {
        const char* name = std::getenv("DISPLAY");
        std::cerr << i18n::text(i18n::Msg::NoXDisplay, title, name == nullptr ? "" : name) << '\n';
        return 1;
    }
    const ScreenScale scale = desktopScale();
    Dialogs dialogs(title, scale);
    try {
        WindowLoop loop;
        Form form(scale, posix::serialPortNames());
        Clipboard clipboard;
        posix::PosixSerialPort port(&loop);
        posix::PosixSettingsStore settingsStore(settingsPath);
        ui::MainWindow window({form, dialogs, clipboard, port, settingsStore, posix::kSettingsFormat, true});
        form.attach(&window);
        const QuitOnSignals quitOnSignals([&form] { form.close(); });
        const InstanceAnswers answers(instance, form, port);
        std::optional<WindowService> service;
        form.whenShown([&] { service.emplace(window, loop, rigctlOption); });
        // Whatever ends the program, the choices of the session are kept.
        whenDisplayLost([&window] {
            if (const auto problem = window.displayLost()) std::cerr << *problem << '\n';
        });
        form.show();
        runSavingOnEveryExit(window);
        form.attach(nullptr);
    } catch (const std::exception& error) {
        dialogs.showError(ui::errorBoxText(error.what()));
    }
    return 0;
}

}  // namespace tovirel::fltk
