#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/form_rules.h"
#include "ui/layout.h"
#include "ui/main_window.h"

namespace tovirel::win32 {

// The layout's font as the form makes it at this many dots per inch.
HFONT createLayoutFont(const ui::Font& font, int dpi);

// The main window realized from the layout table: one top-level window, panels of our
// own class, and standard controls, scaled from 96 DPI to the screen's. The
// port box lists COM1 to COM13.
class Form : public ui::Controls, private ui::FocusableControls {
public:
    explicit Form(HINSTANCE instance);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // The window's events reach the behaviour while an attachment lives;
    // declared after the behaviour, it ends first, so no message can reach
    // a behaviour that has gone.
    class Attachment {
    public:
        Attachment(Form& form, ui::MainWindow& behaviour) : form_(form) { form_.behaviour_ = &behaviour; }
        ~Attachment() { form_.behaviour_ = nullptr; }
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;

    private:
        Form& form_;
    };

    HWND handle() const { return handleOf(ui::ControlId::MainForm); }

    // Shows the window the way the program was started, or normally when
    // started hidden; the window's show handler runs once it is first
    // shown other than minimized.
    void show(int showCommand);
    bool handleDialogKeys(MSG& message);
    // After the message loop: the destroy handler runs, unless the end of
    // the session ran it already, and the window goes.
    void destroy();

    std::string text(ui::ControlId id) const override;
    void setText(ui::ControlId id, std::string_view text) override;
    void setEnabled(ui::ControlId id, bool enabled) override;
    bool enabled(ui::ControlId id) const override;
    void setVisible(ui::ControlId id, bool visible) override;
    bool visible(ui::ControlId id) const override;
    void setTextColour(ui::ControlId id, ui::SystemColour colour) override;
    int selectedIndex(ui::ControlId id) const override;
    void setSelectedIndex(ui::ControlId id, int index) override;
    void placeWindow(int left, int top) override;
    void setTicking(bool on) override;
    void callSoon() override;

    // Socket notifications come to the window as this message. The handler
    // runs between window events: one that arrives while a handler or its
    // message box runs waits until that has ended.
    static constexpr UINT kSocketMessage = WM_APP + 3;
    void onSocketEvents(std::function<void(WPARAM, LPARAM)> handler) { socketEvents_ = std::move(handler); }

    // Pixels at 96 DPI either side of a text box's text. The system's own
    // margins for the font left a six-character label no room in the
    // laid-out box when Wine stands in a wider face for Tahoma.
    static constexpr int kEditTextMargin = 1;

    // The dialog item id of a control, as test drivers find it.
    static int controlNumber(ui::ControlId id) { return 100 + static_cast<int>(id); }
    static int radioItemNumber(int index) { return 1000 + index; }

private:
    using MessageHandler = LRESULT (Form::*)(HWND, UINT, WPARAM, LPARAM);
    static LRESULT dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, MessageHandler handler);
    static LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onFormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onPanelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onActivate(bool active);
    void onClose();
    void onSize(WPARAM kind);
    void onItemChosen(ui::ControlId id);
    void onTimer(WPARAM timer);
    void onCallSoon();
    void onPaint(HWND panel);
    void onDoubleClick(HWND panel);
    void eraseBackground(HWND container, HDC dc);

    void createChildren(ui::ControlId parent);
    HWND createControl(const ui::ControlLayout& entry, HWND parent);
    void prepareEdit(const ui::ControlLayout& entry, HWND edit);
    void fillPickList(const ui::ControlLayout& entry, HWND box);
    void finishList(const ui::ControlLayout& entry, HWND box);
    void preparePortBox(const ui::ControlLayout& entry, HWND box);
    static void setEditMargins(HWND edit, int margin);
    void createRadioItems(const ui::ControlLayout& entry, HWND group);
    HWND handleOf(ui::ControlId id) const { return handles_[static_cast<std::size_t>(id)]; }
    std::optional<ui::ControlId> idOf(HWND window) const;

    int scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    RECT scaledBounds(const ui::Rect& bounds) const;
    HFONT fontFor(ui::ControlId id);
    COLORREF backgroundOf(ui::ControlId id) const;
    COLORREF textColourOf(ui::ControlId id) const;
    HBRUSH brush(COLORREF colour);
    void fitLabel(ui::ControlId id);
    void keepFocusVisible(ui::ControlId leaving);
    bool canFocus(ui::ControlId id) const override;
    HWND focusTarget(ui::ControlId id) const;
    void restoreFocus();

    LRESULT onCommand(WPARAM wParam, LPARAM lParam);
    LRESULT onColour(HDC dc, HWND control);
    void paintContainer(HWND container, HDC dc);
    void runWindowShown();
    // The destroy handler runs once, at the close or at the session's end.
    bool takeClosedHandler();
    void runWindowClosed();
    void runSessionEnded();
    bool clickFocusedButton(const MSG& keyDown);
    bool enterInListBox(const MSG& keyDown);

    void handleSocketEvent(WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    int dpi_ = 96;
    ui::MainWindow* behaviour_ = nullptr;
    bool shownHandlerRan_ = false;
    bool closedHandlerRan_ = false;
    HWND focusWhenDeactivated_ = nullptr;
    std::array<HWND, ui::kControlCount> handles_{};
    std::vector<HWND> radioItems_;
    ui::TextColours textColours_;
    // A handful of each: plain lists keep the program small.
    std::vector<std::pair<std::tuple<std::string_view, int, bool>, HFONT>> fonts_;
    std::vector<std::pair<COLORREF, HBRUSH>> brushes_;
    std::function<void(WPARAM, LPARAM)> socketEvents_;
};

}  // namespace tovirel::win32
