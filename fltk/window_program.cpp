#include "fltk/window_program.h"

#include <FL/Fl.H>

#include <cstdlib>
#include <exception>
#include <memory>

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
#include "linux/service_makers.h"
#include "linux/serial_port.h"
#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "linux/single_instance.h"
#include "linux/standard_streams.h"
#include "settings/instance_lock.h"
#include "station/station.h"
#include "ui/main_window.h"

namespace tovirel::fltk {
namespace {

ScreenScale desktopScale() { return ScreenScale(desktopDpi(xResources(), std::getenv("GDK_SCALE"))); }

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
    posix::sayOnStandardError(said);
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

int runWindowProgram(const std::string& title, const station::ServiceRequest& services) {
    const std::string settingsPath = posix::settingsLocation();
    posix::SocketInstanceLock lock(settingsPath);
    const ClaimOutcome claim = claimSettings(lock, OwnerKind::Window, posix::claimRetries());
    if (claim.result == ClaimOutcome::Result::HeldByOwner) {
        if (claim.owner->kind == OwnerKind::Window) return 0;
        return refuseBesideService(title, settingsPath, *claim.owner);
    }
    if (claim.result == ClaimOutcome::Result::HeldByStranger) {
        posix::sayOnStandardError(i18n::text(i18n::Msg::InstanceNameTaken, settingsPath));
    }
    useDefaultToolkitOptions();
    if (!openXDisplay()) {
        const char* name = std::getenv("DISPLAY");
        posix::sayOnStandardError(i18n::text(i18n::Msg::NoXDisplay, title, name == nullptr ? "" : name));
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
        station::Station station(port, settingsStore, posix::kSettingsFormat);
        ui::MainWindow window({form, dialogs, clipboard, posix::sayOnStandardError}, station);
        form.attach(&window);
        const QuitOnSignals quitOnSignals([&form] { form.close(); });
        const posix::InstanceAnswering answers(
            lock, loop, {OwnerKind::Window, [&port] { return port.openPath(); }, [&form] { bringForward(form); }});
        // As soon as the settings are loaded; a box the start asked for waits its turn.
        window.whenShown([&] {
            station.startServices(services, station::ServiceRole::BesideWindow,
                                  posix::serviceMakers(loop, settingsPath));
        });
        // Whatever ends the program, the choices of the session are kept.
        whenDisplayLost([&window] {
            if (const auto problem = window.endWithoutBoxes()) posix::sayOnStandardError(*problem);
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
