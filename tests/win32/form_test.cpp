// The window realized over the real behaviour, with fakes behind the
// behaviour, in this process: what reaches the behaviour, and when.
#include "win32/form.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/fake_controls.h"
#include "tests/support/fake_settings.h"
#include "tests/support/fake_tuner_view.h"
#include "tests/support/recording_port.h"
#include "win32/port_names.h"
#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

using enum ui::ControlId;
using testing_support::FakeClipboard;
using testing_support::FakeDialogs;
using testing_support::MemorySettingsStore;
using testing_support::RecordingPort;

BOOL CALLBACK matchNumber(HWND window, LPARAM found) {
    auto* search = reinterpret_cast<std::pair<int, HWND>*>(found);
    if (GetDlgCtrlID(window) != search->first) return TRUE;
    search->second = window;
    return FALSE;
}

HWND controlOf(const Form& form, ui::ControlId id) {
    std::pair<int, HWND> search{Form::controlNumber(id), nullptr};
    EnumChildWindows(form.handle(), matchNumber, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// What a control tells its parent, as Windows delivers it.
void notify(const Form& form, ui::ControlId id, WORD code) {
    const HWND control = controlOf(form, id);
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(Form::controlNumber(id), code),
                 reinterpret_cast<LPARAM>(control));
}

// The window and the behaviour as the program puts them together, with
// fakes behind the behaviour.
struct FormOverFakes {
    // What the behaviour has done, through its fakes and the window.
    struct Seen {
        std::size_t portEvents;
        std::string clipboard;
        int settingsWrites;
        bool setupShown;
        std::string powerCaption;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const { return {log.size(), clipboard.text, store.writes, form.visible(SetupPanel), form.text(PowerButton)}; }

    FakeDialogs dialogs;
    FakeClipboard clipboard;
    std::vector<std::string> log;
    RecordingPort port{log};
    MemorySettingsStore store;
    Form form{GetModuleHandleW(nullptr)};
    station::Station station{port, store, {}};
    std::optional<ui::MainWindow> behaviour{std::in_place, ui::Platform{form, dialogs, clipboard, {}}, station};
    std::optional<Form::Attachment> attached{std::in_place, form, *behaviour};
};

TEST(FormTest, EventsReachTheBehaviourOnlyWhileItIsAttached) {
    struct Event {
        const char* name;
        std::function<void(Form&)> send;
    };
    // In this order each changes what the behaviour has done.
    const Event events[] = {
        {"channel click", [](Form& f) { notify(f, ChannelButton5, BN_CLICKED); }},
        {"band click", [](Form& f) { notify(f, Band80Button, BN_CLICKED); }},
        {"Esc", [](Form& f) { SendMessageW(f.handle(), WM_COMMAND, IDCANCEL, 0); }},
        {"port typed, then left", [](Form& f) {
             notify(f, PortBox, CBN_EDITCHANGE);
             notify(f, PortBox, CBN_KILLFOCUS);
         }},
        {"double click on the frequency panel",
         [](Form& f) { SendMessageW(controlOf(f, FrequencyPanel), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(6, 60)); }},
    };
    FormOverFakes program;
    program.behaviour->windowShown();
    for (const Event& event : events) {
        SCOPED_TRACE(event.name);
        const auto before = program.seen();
        event.send(program.form);
        EXPECT_FALSE(program.seen() == before);
    }

    program.attached.reset();
    program.behaviour.reset();
    const auto before = program.seen();
    for (const Event& event : events) {
        SCOPED_TRACE(event.name);
        event.send(program.form);
        EXPECT_TRUE(program.seen() == before);
    }
    program.form.destroy();
    EXPECT_EQ(program.store.writes, before.settingsWrites);
    EXPECT_FALSE(IsWindow(program.form.handle()));
}

// What the port box's own edit shows is measured in the window as made:
// its room is what the combo box leaves it, less the edit's margins.
TEST(FormTest, EveryListedPortNameShowsWholeInThePortBox) {
    Form form{GetModuleHandleW(nullptr)};
    COMBOBOXINFO box{};
    box.cbSize = sizeof box;
    ASSERT_TRUE(GetComboBoxInfo(controlOf(form, PortBox), &box));
    RECT client{};
    GetClientRect(box.hwndItem, &client);
    const auto margins = static_cast<DWORD>(SendMessageW(box.hwndItem, EM_GETMARGINS, 0, 0));
    const int room = client.right - client.left - LOWORD(margins) - HIWORD(margins);
    HDC dc = GetDC(box.hwndItem);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box.hwndItem, WM_GETFONT, 0, 0)));
    for (std::string_view name : kComPortList) {
        const std::wstring text(name.begin(), name.end());
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        EXPECT_LE(size.cx, room) << name << ": " << size.cx << " pixels wide in " << room;
    }
    SelectObject(dc, old);
    ReleaseDC(box.hwndItem, dc);
    form.destroy();
}

// The power button's label box takes as many characters as the label
// keeps, typed (one WM_CHAR a key) or pasted (EM_REPLACESEL), Cyrillic ones
// too; a longer label the program sets stays whole.
TEST(FormTest, TheLabelBoxTakesSixCharactersAndKeepsALongerLabelItWasGiven) {
    Form form{GetModuleHandleW(nullptr)};
    const HWND box = controlOf(form, PowerLabelEdit);
    const auto type = [box](std::string_view utf8) {
        for (wchar_t c : widen(utf8)) SendMessageW(box, WM_CHAR, c, 0);
    };
    const auto paste = [box](std::string_view utf8) {
        SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(widen(utf8).c_str()));
    };
    struct Case {
        const char* name;
        const char* before;
        int selectionStart, selectionEnd;  // characters; -1: the end
        std::function<void()> edit;
        const char* after;
    };
    const Case cases[] = {
        {"seven Latin keys", "", -1, -1, [&] { type("QRP7890"); }, "QRP789"},
        {"seven Cyrillic keys", "", -1, -1, [&] { type("АНТЕННА"); }, "АНТЕНН"},
        {"a key at the start of a full box", "QRP789", 0, 0, [&] { type("X"); }, "QRP789"},
        {"a paste", "", -1, -1, [&] { paste("Антенна1"); }, "Антенн"},
        {"a paste over a selection", "АБВГДЕ", 2, 4, [&] { paste("жзи"); }, "АБжзДЕ"},
        {"a key over the whole text", "Ёлка12", 0, -1, [&] { type("Ж"); }, "Ж"},
        {"a longer label from the file", "ABCDEFGH", -1, -1, [&] { type("X"); }, "ABCDEFGH"},
        {"and shortened", "ABCDEFGH", -1, -1, [&] { type("\b"); }, "ABCDEFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.setText(PowerLabelEdit, c.before);
        const auto end = static_cast<int>(widen(c.before).size());
        SendMessageW(box, EM_SETSEL, c.selectionStart < 0 ? end : c.selectionStart,
                     c.selectionEnd < 0 ? end : c.selectionEnd);
        c.edit();
        EXPECT_EQ(form.text(PowerLabelEdit), c.after);
    }
    form.destroy();
}

// Windows ends the process after a session's end: the destroy handler
// runs then, and not again when the window goes.
TEST(FormTest, TheDestroyHandlerRunsOnceAtTheSessionsEndOrAtTheClose) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        int writesBeforeTheClose;
    };
    const Case cases[] = {
        {"session ends", WM_ENDSESSION, TRUE, 1},
        {"session goes on", WM_ENDSESSION, FALSE, 0},
        {"session asked to end", WM_QUERYENDSESSION, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormOverFakes program;
        program.behaviour->windowShown();
        SendMessageW(program.form.handle(), c.message, c.wParam, ENDSESSION_LOGOFF);
        EXPECT_EQ(program.store.writes, c.writesBeforeTheClose);
        program.form.destroy();
        EXPECT_EQ(program.store.writes, 1);
    }
}

// A box at the session's end would hold the log-off: neither a box that
// waits its turn nor a save that fails shows one, then or when the window
// goes.
TEST(FormTest, TheSessionsEndShowsNoBox) {
    struct Case {
        const char* name;
        bool boxWaiting;
        bool fileWritable;
    };
    const Case cases[] = {
        {"a box waiting", true, true},
        {"an unwritable settings file", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormOverFakes program;
        program.behaviour->windowShown();
        if (c.boxWaiting) program.behaviour->queueMessage("waiting");
        program.store.writable = c.fileWritable;

        SendMessageW(program.form.handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        EXPECT_EQ(program.store.writes, 1);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        program.form.destroy();

        EXPECT_EQ(program.dialogs.messages, std::vector<std::string>{});
        EXPECT_EQ(program.dialogs.errors, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tovirel::win32
