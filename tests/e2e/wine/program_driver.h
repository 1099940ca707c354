#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "ui/layout.h"

namespace tovirel::testing_support {

// A message box the program shows: its caption and text.
struct MessageBoxSeen {
    std::string caption;
    std::string text;
    bool stopIcon = false;
};

// Starts tovirel.exe from a folder of its own and talks to its window with
// window messages, the way a user's clicks and keys reach it.
class ProgramDriver {
public:
    // `settings`, when given, is written beside the program first.
    // `showCommand` is how the program is asked to show its window.
    ProgramDriver(const std::filesystem::path& program, std::optional<std::string> settings = std::nullopt,
                  int showCommand = SW_SHOWNORMAL);
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    bool started() const { return form_ != nullptr; }
    HWND form() const { return form_; }
    HWND control(ui::ControlId id) const;
    HWND radioItem(int index) const;

    std::string text(ui::ControlId id) const;
    std::string radioItemText(int index) const;
    // For what the program does after a posted message: true once it shows.
    bool waitForText(ui::ControlId id, std::string_view expected) const;
    bool enabled(ui::ControlId id) const;
    bool visible(ui::ControlId id) const;

    // Each returns once the program has handled it, or with the message
    // box the handling opened, which then waits for answerMessageBox(). A
    // box on show before is none of theirs: waitForMessageBox() sees it.
    std::optional<MessageBoxSeen> click(ui::ControlId id);
    std::optional<MessageBoxSeen> typeCharacter(ui::ControlId id, wchar_t character);
    void doubleClick(ui::ControlId id, int x, int y);
    void setText(ui::ControlId id, std::string_view text);
    std::optional<MessageBoxSeen> selectIndex(ui::ControlId id, int index, bool notify);
    void clickRadioItem(int index);
    // Keys pass the program's message loop, so they return at once.
    void pressEscape(ui::ControlId focused, bool withShift = false);
    void pressTab();
    void pressEnter();
    // Enter in a control's own text field (a list box's edit), wherever the focus is.
    void pressEnterIn(ui::ControlId id);
    // Gives the control the keyboard focus, as a click would without clicking.
    bool focusOn(ui::ControlId id);
    // The control that has the keyboard focus in the program.
    HWND focus() const;

    std::optional<MessageBoxSeen> waitForMessageBox(DWORD milliseconds = 10000);
    void answerMessageBox();
    // The message box on show, or none.
    HWND messageBox() const { return findBox(); }

    // The answer the window gives.
    LRESULT sendTo(ui::ControlId id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // WM_ENDSESSION, as Windows sends it at log-off or shutdown; returns
    // like click().
    std::optional<MessageBoxSeen> endSession(bool ending, DWORD how);

    // Starts the same tovirel.exe from its folder once more, as a user's
    // second start would, and waits for that copy to end: its exit code.
    std::optional<DWORD> startAgain() const;
    DWORD processId() const { return process_.dwProcessId; }

    void requestClose();
    // The exit code, once the program has ended.
    std::optional<DWORD> waitForExit();

    std::filesystem::path settingsPath() const { return folder_ / "tovirel.INI"; }
    std::optional<std::string> settingsBytes() const;

private:
    HWND findBox() const;
    std::optional<MessageBoxSeen> perform(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void finishPending();
    void postKey(HWND target, UINT key);

    std::filesystem::path folder_;
    PROCESS_INFORMATION process_{};
    HWND form_ = nullptr;
    std::thread pending_;
};

std::string clipboardText();

}  // namespace tovirel::testing_support
