#include "fltk/window_program.h"

#include <FL/Fl.H>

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
#include "settings/instance_lock.h"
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
        if (const auto reason = listener_.listen(setting.address, setting.port)) {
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

// A later start with the same settings file brings the window forward,
// and with it a message box it has open.
void bringForward(Form& form) {
    bringToFront(form.window());
    if (Fl_Window* box = Fl::modal(); box != nullptr && box != &form.window()) bringToFront(*box);
}

// The service holds the settings file: said on the error stream, and in a
// box when there is a display to show one on.
int refuseBesideService(const std::string& title, const std::string& settingsPath, const SettingsOwner& service) {
    const std::string said = i18n::text(i18n::Msg::SettingsHeldByServe, settingsPath, service.processId);
    std::cerr << said << '\n';
    useDefaultToolkitOptions();
    if (openXDisplay()) Dialogs(title, desktopScale()).showError(said);
    return kWindowSettingsHeld;
}

}  // namespace

int runWindowProgram(const std::string& title, const std::optional<rigctl::RigctlOption>& rigctlOption) {
    const std::string settingsPath = posix::settingsLocation();
    posix::SocketInstanceLock lock(settingsPath);
    const ClaimOutcome claim = claimSettings(lock, OwnerKind::Window, posix::claimRetries());
    if (claim.result == ClaimOutcome::Result::HeldByOwner) {
        if (claim.owner->kind == OwnerKind::Window) return 0;
        return refuseBesideService(title, settingsPath, *claim.owner);
    }
    if (claim.result == ClaimOutcome::Result::HeldByStranger) {
        std::cerr << i18n::text(i18n::Msg::InstanceNameTaken, settingsPath) << '\n';
    }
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
        WindowLoop answersLoop;
        const posix::InstanceAnswering answers(
            lock, answersLoop, {OwnerKind::Window, [&port] { return port.openPath(); }, [&form] { bringForward(form); }});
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
