#include "tests/e2e/wine/program_driver.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "win32/form.h"
#include "win32/wide_text.h"

namespace tovirel::testing_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr DWORD kReplyTimeout = 15000;

template <typename Predicate>
bool waitUntil(Predicate ready, DWORD milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found = nullptr;
};

BOOL CALLBACK matchTopLevel(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner != search->processId || std::wstring_view(className) != search->className || !IsWindowVisible(window)) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

struct ChildSearch {
    int number;
    HWND found = nullptr;
};

BOOL CALLBACK matchChild(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ChildSearch*>(context);
    if (GetDlgCtrlID(window) != search->number) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK matchIcon(HWND window, LPARAM found) {
    const bool icon = (GetWindowLongPtrW(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(window) &&
                      SendMessageW(window, STM_GETICON, 0, 0) != 0;
    if (icon) *reinterpret_cast<bool*>(found) = true;
    return !icon;
}

bool hasIcon(HWND box) {
    bool found = false;
    EnumChildWindows(box, matchIcon, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string windowText(HWND window) {
    wchar_t buffer[4096] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, kReplyTimeout, &length);
    return win32::narrow(std::wstring_view(buffer, length));
}

LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kReplyTimeout, &answer);
    return static_cast<LRESULT>(answer);
}

}  // namespace

ProgramDriver::ProgramDriver(const fs::path& program, std::optional<std::string> settings, int showCommand) {
    static int runs = 0;
    folder_ = fs::temp_directory_path() / ("tovirel-run-" + std::to_string(GetCurrentProcessId()) + "-" +
                                           std::to_string(runs++));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(program, folder_ / "tovirel.exe");
    if (settings) std::ofstream(settingsPath(), std::ios::binary) << *settings;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    std::wstring commandLine = L"\"" + (folder_ / "tovirel.exe").wstring() + L"\"";
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.wstring().c_str(),
                        &startup, &process_)) {
        return;
    }
    WindowSearch search{process_.dwProcessId, L"TForm1"};
    waitUntil([&] {
        EnumWindows(matchTopLevel, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr || findBox() != nullptr;
    }, 30000);
    // A start-up message box may stand before the window is shown.
    form_ = search.found != nullptr ? search.found : FindWindowW(L"TForm1", nullptr);
}

ProgramDriver::~ProgramDriver() {
    if (process_.hProcess != nullptr) {
        if (findBox() != nullptr) PostMessageW(findBox(), WM_COMMAND, IDOK, 0);
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 10000);
        }
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    finishPending();
    std::error_code ignored;
    fs::permissions(settingsPath(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
}

HWND ProgramDriver::control(ui::ControlId id) const {
    if (id == ui::ControlId::MainForm) return form_;
    ChildSearch search{win32::Form::controlNumber(id)};
    EnumChildWindows(form_, matchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ProgramDriver::radioItem(int index) const {
    ChildSearch search{win32::Form::radioItemNumber(index)};
    EnumChildWindows(control(ui::ControlId::SeparatorGroup), matchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ProgramDriver::text(ui::ControlId id) const { return windowText(control(id)); }

std::string ProgramDriver::radioItemText(int index) const { return windowText(radioItem(index)); }

bool ProgramDriver::waitForText(ui::ControlId id, std::string_view expected) const {
    return waitUntil([&] { return text(id) == expected; }, kReplyTimeout);
}

bool ProgramDriver::enabled(ui::ControlId id) const { return IsWindowEnabled(control(id)) != 0; }

bool ProgramDriver::visible(ui::ControlId id) const {
    return (GetWindowLongPtrW(control(id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// The message is sent from a thread of its own: a handler that opens a
// modal box does not return until the box is answered. A box on show
// before is not one the handling opened.
std::optional<MessageBoxSeen> ProgramDriver::perform(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    finishPending();
    const HWND boxBefore = findBox();
    // Shared: the sender may outlive this call while a box waits.
    const auto handled = std::make_shared<std::atomic<bool>>(false);
    pending_ = std::thread([=] {
        send(window, message, wParam, lParam);
        *handled = true;
    });
    waitUntil([&] { return *handled || (findBox() != nullptr && findBox() != boxBefore); }, kReplyTimeout);
    if (*handled) {
        finishPending();
        return std::nullopt;
    }
    return waitForMessageBox(0);
}

void ProgramDriver::finishPending() {
    if (pending_.joinable()) pending_.join();
}

std::optional<MessageBoxSeen> ProgramDriver::click(ui::ControlId id) { return perform(control(id), BM_CLICK, 0, 0); }

std::optional<MessageBoxSeen> ProgramDriver::typeCharacter(ui::ControlId id, wchar_t character) {
    const HWND box = control(id);
    const HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    return perform(edit != nullptr ? edit : box, WM_CHAR, character, 1);
}

void ProgramDriver::doubleClick(ui::ControlId id, int x, int y) {
    const HWND window = control(id);
    const LPARAM at = MAKELPARAM(x, y);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        send(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    }
}

void ProgramDriver::setText(ui::ControlId id, std::string_view text) {
    const std::wstring wide = win32::widen(text);
    send(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// A pick from the list: the selection, then the notification the box sends.
std::optional<MessageBoxSeen> ProgramDriver::selectIndex(ui::ControlId id, int index, bool notify) {
    const HWND box = control(id);
    send(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (!notify) return std::nullopt;
    const auto seen = perform(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(box));
    // The program acts on a pick once the box's text has followed it.
    return seen ? seen : waitForMessageBox(1000);
}

void ProgramDriver::clickRadioItem(int index) { send(radioItem(index), BM_CLICK, 0, 0); }

void ProgramDriver::pressEscape(ui::ControlId focused, bool withShift) {
    const HWND target = control(focused);
    BYTE keys[256] = {};
    if (withShift) {
        // The program reads Shift from its input state, not from the message.
        AttachThreadInput(GetCurrentThreadId(), process_.dwThreadId, TRUE);
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
    }
    postKey(target, VK_ESCAPE);
    if (withShift) {
        Sleep(500);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        AttachThreadInput(GetCurrentThreadId(), process_.dwThreadId, FALSE);
    }
}

void ProgramDriver::pressTab() { postKey(focus(), VK_TAB); }

void ProgramDriver::pressEnter() { postKey(focus(), VK_RETURN); }

void ProgramDriver::pressEnterIn(ui::ControlId id) {
    const HWND box = control(id);
    const HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    postKey(edit != nullptr ? edit : box, VK_RETURN);
}

void ProgramDriver::postKey(HWND target, UINT key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// Only a thread sharing the program's input state may move its focus. The
// program puts the focus back where it was whenever it is activated, so
// the focus is moved once it has settled in the window, and again until
// it holds.
bool ProgramDriver::focusOn(ui::ControlId id) {
    const HWND target = control(id);
    if (!waitUntil([&] { return IsChild(form_, focus()); }, kReplyTimeout)) return false;
    return waitUntil([&] {
        if (focus() == target || IsChild(target, focus())) return true;
        AttachThreadInput(GetCurrentThreadId(), process_.dwThreadId, TRUE);
        SetFocus(target);
        AttachThreadInput(GetCurrentThreadId(), process_.dwThreadId, FALSE);
        return false;
    }, kReplyTimeout);
}

HWND ProgramDriver::focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(process_.dwThreadId, &info);
    return info.hwndFocus;
}

HWND ProgramDriver::findBox() const {
    WindowSearch search{process_.dwProcessId, L"#32770"};
    EnumWindows(matchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::optional<MessageBoxSeen> ProgramDriver::waitForMessageBox(DWORD milliseconds) {
    HWND box = nullptr;
    if (!waitUntil([&] { return (box = findBox()) != nullptr; }, milliseconds)) return std::nullopt;
    MessageBoxSeen seen;
    wchar_t caption[256] = {};
    GetWindowTextW(box, caption, 256);
    seen.caption = win32::narrow(caption);
    seen.text = windowText(GetDlgItem(box, 0xFFFF));
    seen.stopIcon = hasIcon(box);
    return seen;
}

void ProgramDriver::answerMessageBox() {
    const HWND box = findBox();
    if (box != nullptr) {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        // Wakes the box's loop to notice that it has ended.
        PostMessageW(box, WM_NULL, 0, 0);
        waitUntil([&] { return !IsWindow(box); }, kReplyTimeout);
    }
    finishPending();
}

LRESULT ProgramDriver::sendTo(ui::ControlId id, UINT message, WPARAM wParam, LPARAM lParam) {
    return send(control(id), message, wParam, lParam);
}

std::optional<MessageBoxSeen> ProgramDriver::endSession(bool ending, DWORD how) {
    return perform(form_, WM_ENDSESSION, ending, static_cast<LPARAM>(how));
}

void ProgramDriver::requestClose() { PostMessageW(form_, WM_CLOSE, 0, 0); }

std::optional<DWORD> ProgramDriver::startAgain() const {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION again{};
    std::wstring commandLine = L"\"" + (folder_ / "tovirel.exe").wstring() + L"\"";
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.wstring().c_str(),
                        &startup, &again)) {
        return std::nullopt;
    }
    std::optional<DWORD> code;
    if (WaitForSingleObject(again.hProcess, 30000) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(again.hProcess, &exitCode);
        code = exitCode;
    } else {
        TerminateProcess(again.hProcess, 1);
    }
    CloseHandle(again.hProcess);
    CloseHandle(again.hThread);
    return code;
}

std::optional<DWORD> ProgramDriver::waitForExit() {
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

std::optional<std::string> ProgramDriver::settingsBytes() const {
    std::ifstream file(settingsPath(), std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string clipboardText() {
    std::string text;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = win32::narrow(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace tovirel::testing_support
