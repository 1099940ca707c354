// The Windows program: the main window over the Win32 platform, run until closed.
#include <windows.h>

#include <chrono>
#include <exception>
#include <memory>

#include "i18n/i18n.h"
#include "settings/instance_lock.h"
#include "station/station.h"
#include "ui/main_window.h"
#include "win32/clipboard.h"
#include "win32/dialogs.h"
#include "win32/executable_path.h"
#include "win32/form.h"
#include "win32/rigctl_listener.h"
#include "win32/serial_port.h"
#include "win32/settings_store.h"
#include "win32/single_instance.h"
#include "win32/system_language.h"

namespace {

using namespace tovirel;

void runMessageLoop(win32::Form& form) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.handleDialogKeys(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The frequency service's listener, its socket events reaching it through
// the form for as long as it lives.
class FormRigctlListener final : public win32::RigctlListener {
public:
    FormRigctlListener(win32::Form& form, rigctl::Rig& rig)
        : RigctlListener(rig, form.handle(), win32::Form::kSocketMessage), form_(form) {
        form_.onSocketEvents([this](WPARAM socket, LPARAM event) { onSocketEvent(socket, event); });
    }
    ~FormRigctlListener() override { form_.onSocketEvents(nullptr); }

private:
    win32::Form& form_;
};

}  // namespace

// The shipped build optimises the program as a whole before the C run time
// joins it (win32/CMakeLists.txt): the run time's call must find this.
#ifdef __GNUC__
[[gnu::externally_visible]]
#endif
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    i18n::setSystemLanguage(win32::systemLanguage());
    const std::string exePath = win32::executablePath();
    const std::string settingsPath = settingsPathFor(exePath);
    win32::MutexInstanceLock lock(settingsPath);
    const auto retries = claimRetries(std::chrono::seconds(5), std::chrono::milliseconds(50),
                                      [](std::chrono::milliseconds wait) { Sleep(static_cast<DWORD>(wait.count())); });
    // Windows has no service to hold the file: a holder is another start's window, now brought forward.
    if (claimSettings(lock, OwnerKind::Window, retries).result == ClaimOutcome::Result::HeldByOwner) return 0;
    win32::Win32Dialogs dialogs(ui::applicationTitle(exePath));
    try {
        win32::Win32SettingsStore settingsStore(settingsPath);
        chooseStoredLanguage(settingsStore);
        win32::Form form(instance);
        const win32::Win32Dialogs::Ownership ownedBoxes(dialogs, form.handle());
        lock.markWindow(form.handle());
        win32::Win32Clipboard clipboard(form.handle());
        win32::Win32SerialPort port;
        station::Station station(port, settingsStore, {});
        ui::MainWindow window({form, dialogs, clipboard, {}}, station);
        const win32::Form::Attachment attached(form, window);
        form.show(showCommand);
        // As soon as the settings are loaded; a box the start asked for waits its turn.
        window.whenShown([&] {
            const auto listener = [&form](rigctl::Rig& rig) { return std::make_unique<FormRigctlListener>(form, rig); };
            station.startServices({}, station::ServiceRole::BesideWindow, {listener, {}});
        });
        runMessageLoop(form);
        form.destroy();
    } catch (const std::exception& error) {
        dialogs.showError(ui::errorBoxText(error.what()));
    }
    return 0;
}
