// The Windows program: Form1 over the Win32 platform, run until closed.
#include <windows.h>

#include <exception>

#include "ui/main_window.h"
#include "win32/clipboard.h"
#include "win32/dialogs.h"
#include "win32/executable_path.h"
#include "win32/form.h"
#include "win32/serial_port.h"
#include "win32/settings_store.h"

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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    const std::string exePath = win32::executablePath();
    win32::Win32Dialogs dialogs(ui::applicationTitle(exePath));
    try {
        win32::Form form(instance);
        win32::Win32Clipboard clipboard(form.handle());
        win32::Win32SerialPort port;
        win32::Win32SettingsStore settingsStore(settingsPathFor(exePath));
        ui::MainWindow window({form, dialogs, clipboard, port, settingsStore});
        const win32::Form::Attachment attached(form, window);
        form.show(showCommand);
        runMessageLoop(form);
        form.destroy();
    } catch (const std::exception& error) {
        dialogs.showError(ui::errorBoxText(error.what()));
    }
    return 0;
}
