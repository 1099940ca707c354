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
#include "linux/page_service.h"
#include "linux/port_catalog.h"
#include "linux/rigctl_listener.h"
#include "linux/serial_port.h"
#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "linux/single_instance.h"
#include "rigctl/service_setting.h"
#include "settings/instance_lock.h"
#include "ui/main_window.h"
#include "ui/service_start.h"
#include "web/web_setting.h"

namespace tovirel::fltk {
namespace {

ScreenScale desktopScale() { return ScreenScale(desktopDpi(xResources(), std::getenv("GDK_SCALE"))); }

// The frequency service and the phone's page beside the window, more
// front-ends on its session. They start as soon as the window has loaded
// the settings; a box the start may have asked for waits its turn and holds
// nothing. A problem is told once and the window works on; a service open
// to anyone is said on the error stream, as serve says it.
class WindowService {
public:
    WindowService(ui::MainWindow& window, posix::EventLoop& loop, const WindowOptions& options,
                  const std::string& settingsPath)
        : rig_(window.session()), listener_(rig_, loop) {
        startService(window, options.service);
        startPage(window, loop, web::chosenWebSetting(options.web, window.webSetting()), settingsPath);
    }
    WindowService(const WindowService&) = delete;
    WindowService& operator=(const WindowService&) = delete;

private:
    void startService(ui::MainWindow& window, const rigctl::ServiceOptions& options) {
        const rigctl::ServiceSetting setting =
            rigctl::chosenServiceSetting(options, {window.rigctlSetting(), window.rigctlAllowSetting()});
        const bool listening = ui::startWindowService(
            window, setting, [this](const rigctl::ServiceSetting& chosen) { return listener_.listen(chosen); });
        if (!listening) return;
        if (const auto warning = rigctl::openToAnyoneWarning(setting, listener_.port())) std::cerr << *warning << '\n';
    }

    void startPage(ui::MainWindow& window, posix::EventLoop& loop, const rigctl::ServiceSetting& setting,
                   const std::string& settingsPath) {
        if (!setting.problem.empty()) {
            window.queueMessage(i18n::text(i18n::Msg::WebSettingOff, setting.problem));
            return;
        }
        if (!setting.enabled) return;
        page_.emplace(web::Station{window.session(), [&window] { return window.portState(); },
                                   [&window] { return window.labelShown(); }},
                      loop, settingsPath);
        if (const auto reason = page_->listen(setting)) {
            page_.reset();
            window.queueMessage(i18n::text(i18n::Msg::WebNotStarted, *reason));
            return;
        }
        window.whenPortStateChanged([this] { page_->changed(); });
    }

    rigctl::SessionRig rig_;
    posix::RigctlListener listener_;
    std::optional<posix::PageService> page_;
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

int runWindowProgram(const std::string& title, const WindowOptions& options) {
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
        WindowLoop loop;
        Form form(scale, posix::portBoxList(posix::serialPorts()));
        Clipboard clipboard;
        posix::PosixSerialPort port(&loop);
        posix::PosixSettingsStore settingsStore(settingsPath);
        ui::MainWindow window({form, dialogs, clipboard, port, settingsStore, posix::kSettingsFormat, true});
        form.attach(&window);
        const QuitOnSignals quitOnSignals([&form] { form.close(); });
        const posix::InstanceAnswering answers(
            lock, loop, {OwnerKind::Window, [&port] { return port.openPath(); }, [&form] { bringForward(form); }});
        std::optional<WindowService> service;
        window.whenShown([&] { service.emplace(window, loop, options, settingsPath); });
        // Whatever ends the program, the choices of the session are kept.
        whenDisplayLost([&window] {
            if (const auto problem = window.endWithoutBoxes()) std::cerr << *problem << '\n';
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
