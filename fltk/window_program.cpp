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

constexpr double kServiceRetrySeconds = 0.05;

// The frequency service beside the window, a second front-end on its
// session. It starts once windowShown has loaded the settings and closed any
// message box it opened; a problem is told once and the window works on.
class WindowService {
public:
    WindowService(ui::MainWindow& window, ui::Dialogs& dialogs, std::optional<rigctl::RigctlOption> option)
        : window_(window), dialogs_(dialogs), option_(std::move(option)), rig_(window.session()),
          listener_(rig_, loop_) {
        Fl::add_timeout(0.0, startLater, this);
    }
    ~WindowService() { Fl::remove_timeout(startLater, this); }
    WindowService(const WindowService&) = delete;
    WindowService& operator=(const WindowService&) = delete;

private:
    static void startLater(void* self) { static_cast<WindowService*>(self)->start(); }

    void start() {
        if (Fl::modal() != nullptr) {
            Fl::add_timeout(kServiceRetrySeconds, startLater, this);
            return;
        }
        const rigctl::ServiceSetting setting = rigctl::chosenServiceSetting(option_, window_.rigctlSetting());
        if (!setting.problem.empty()) {
            dialogs_.showMessage(i18n::text(i18n::Msg::RigctlSettingOff, setting.problem));
            return;
        }
        if (!setting.enabled) return;
        if (const auto reason = listener_.listen(setting.host, setting.port)) {
            dialogs_.showMessage(i18n::text(i18n::Msg::RigctlNotStarted, *reason));
        }
    }

    ui::MainWindow& window_;
    ui::Dialogs& dialogs_;
    std::optional<rigctl::RigctlOption> option_;
    rigctl::SessionRig rig_;
    WindowLoop loop_;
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
        Form form(scale, posix::serialPortNames());
        Clipboard clipboard;
        posix::PosixSerialPort port;
        posix::PosixSettingsStore settingsStore(settingsPath);
        ui::MainWindow window({form, dialogs, clipboard, port, settingsStore, posix::kSettingsFormat});
        form.attach(&window);
        const QuitOnSignals quitOnSignals([&form] { form.close(); });
        const InstanceAnswers answers(instance, form, port);
        form.show();
        {
            const WindowService service(window, dialogs, rigctlOption);
            Fl::run();
        }
        window.windowClosed();
        form.attach(nullptr);
    } catch (const std::exception& error) {
        dialogs.showError(ui::errorBoxText(error.what()));
    }
    return 0;
}

}  // namespace tovirel::fltk
