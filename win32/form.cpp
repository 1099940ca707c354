#include "win32/form.h"

#include <algorithm>

#include "win32/port_names.h"
#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

using ui::ControlId;
using ui::ControlKind;
using ui::SystemColour;

constexpr wchar_t kFormClass[] = L"TForm1";
constexpr wchar_t kPanelClass[] = L"TovirelPanel";
constexpr UINT kWindowShownMessage = WM_APP + 1;
constexpr UINT kItemChosenMessage = WM_APP + 2;
constexpr UINT kCallSoonMessage = WM_APP + 4;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMilliseconds = 1000;
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

COLORREF systemColour(SystemColour colour) {
    switch (colour) {
        case SystemColour::Desktop: return GetSysColor(COLOR_BACKGROUND);
        case SystemColour::Light3D: return GetSysColor(COLOR_3DLIGHT);
        case SystemColour::ButtonFace: return GetSysColor(COLOR_BTNFACE);
        case SystemColour::Field: return GetSysColor(COLOR_WINDOW);
        case SystemColour::Red: return RGB(255, 0, 0);
        case SystemColour::WindowText:
        case SystemColour::Inherit: break;
    }
    return GetSysColor(COLOR_WINDOWTEXT);
}

bool isList(ControlKind kind) { return kind == ControlKind::PickList || kind == ControlKind::EditableList; }

// The window class and styles each kind of control is made with.
struct WindowKind {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

WindowKind windowKindOf(const ui::ControlLayout& entry) {
    switch (entry.kind) {
        case ControlKind::Panel:
        // A container of its own, like a panel, so its items never overlap
        // a sibling.
        case ControlKind::RadioGroup: return {kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
        case ControlKind::Label: return {L"STATIC", SS_LEFT | SS_NOTIFY, 0};
        case ControlKind::Edit:
            return {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | (entry.readOnly ? ES_READONLY : 0u), WS_EX_CLIENTEDGE};
        case ControlKind::PickList: return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
        case ControlKind::EditableList:
            return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
        case ControlKind::Button:
        case ControlKind::Form: break;
    }
    return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
}

void addListItem(HWND box, std::string_view item) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
}

bool isMinimized(int showCommand) {
    return showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE ||
           showCommand == SW_FORCEMINIMIZE;
}

void registerClass(HINSTANCE instance, const wchar_t* name, UINT style, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

}  // namespace

HFONT createLayoutFont(const ui::Font& font, int dpi) {
    return CreateFontW(MulDiv(font.height, dpi, 96), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, widen(font.face).c_str());
}

Form::Form(HINSTANCE instance) : instance_(instance) {
    registerClass(instance, kFormClass, 0, formProcedure);
    registerClass(instance, kPanelClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, panelProcedure);
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    const ui::ControlLayout& form = ui::layoutOf(ControlId::MainForm);
    RECT outer{0, 0, scaled(form.bounds.width), scaled(form.bounds.height)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    handles_[0] = CreateWindowExW(kFormExStyle, kFormClass, widen(form.caption).c_str(), kFormStyle, form.bounds.left,
                                  form.bounds.top, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  instance, this);
    SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(ControlId::MainForm)), FALSE);
    createChildren(ControlId::MainForm);
}

Form::~Form() {
    if (IsWindow(handle())) DestroyWindow(handle());
    for (const auto& [key, font] : fonts_) DeleteObject(font);
    for (const auto& [colour, brush] : brushes_) DeleteObject(brush);
}

void Form::createChildren(ControlId parent) {
    HWND previous = HWND_TOP;
    for (ControlId child : ui::childrenTopFirst(parent)) {
        const HWND window = createControl(ui::layoutOf(child), handleOf(parent));
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
        if (ui::layoutOf(child).kind == ControlKind::Panel) createChildren(child);
    }
}

HWND Form::createControl(const ui::ControlLayout& entry, HWND parent) {
    const WindowKind kind = windowKindOf(entry);
    RECT bounds = scaledBounds(entry.bounds);
    // A combo box's height includes its dropped list.
    if (isList(entry.kind)) bounds.bottom += entry.dropDownCount * scaled(entry.itemHeight) + 2;
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (entry.visible ? WS_VISIBLE : 0) | kind.style;
    const HWND window = CreateWindowExW(
        kind.exStyle, kind.windowClass, widen(entry.caption).c_str(), style, bounds.left, bounds.top,
        bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlNumber(entry.id))), instance_, this);
    handles_[static_cast<std::size_t>(entry.id)] = window;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(entry.id)), FALSE);
    switch (entry.kind) {
        case ControlKind::Label: fitLabel(entry.id); break;
        case ControlKind::Edit: prepareEdit(entry, window); break;
        case ControlKind::PickList: fillPickList(entry, window); break;
        case ControlKind::EditableList: preparePortBox(entry, window); break;
        case ControlKind::RadioGroup:
            createRadioItems(entry, window);
            setSelectedIndex(entry.id, entry.selectedIndex);
            break;
        case ControlKind::Form:
        case ControlKind::Panel:
        case ControlKind::Button: break;
    }
    return window;
}

void Form::prepareEdit(const ui::ControlLayout& entry, HWND edit) {
    setEditMargins(edit, scaled(kEditTextMargin));
    // In UTF-16 units, one per Cyrillic letter; a longer text the program
    // sets stays whole, as the edit control keeps it.
    if (entry.maxCharacters > 0) SendMessageW(edit, EM_SETLIMITTEXT, entry.maxCharacters, 0);
}

void Form::fillPickList(const ui::ControlLayout& entry, HWND box) {
    for (std::string_view item : entry.items) addListItem(box, item);
    finishList(entry, box);
}

void Form::finishList(const ui::ControlLayout& entry, HWND box) {
    SendMessageW(box, CB_SETITEMHEIGHT, 0, scaled(entry.itemHeight));
    setSelectedIndex(entry.id, entry.selectedIndex);
}

// The typed-in list's edit sits inset within the box already; with the
// font's margins "COM10" showed as "COM1".
void Form::preparePortBox(const ui::ControlLayout& entry, HWND box) {
    for (std::string_view name : kComPortList) addListItem(box, name);
    finishList(entry, box);
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    if (GetComboBoxInfo(box, &parts)) setEditMargins(parts.hwndItem, 0);
}

void Form::setEditMargins(HWND edit, int margin) {
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(margin, margin));
}

void Form::createRadioItems(const ui::ControlLayout& entry, HWND group) {
    for (std::size_t i = 0; i < entry.items.size(); ++i) {
        const RECT bounds = scaledBounds(ui::radioItemBounds(entry.id, i));
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        const HWND window = CreateWindowExW(
            0, L"BUTTON", widen(entry.items[i]).c_str(), style, bounds.left, bounds.top, bounds.right - bounds.left,
            bounds.bottom - bounds.top, group,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(radioItemNumber(static_cast<int>(i)))), instance_, nullptr);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(entry.id)), FALSE);
        radioItems_.push_back(window);
    }
}

RECT Form::scaledBounds(const ui::Rect& bounds) const {
    return {scaled(bounds.left), scaled(bounds.top), scaled(bounds.left + bounds.width), scaled(bounds.top + bounds.height)};
}

HFONT Form::fontFor(ControlId id) {
    const ui::Font& font = ui::fontOf(id);
    const auto key = std::tuple(font.face, font.height, font.bold);
    for (const auto& [made, handle] : fonts_) {
        if (made == key) return handle;
    }
    const HFONT created = createLayoutFont(font, dpi_);
    fonts_.emplace_back(key, created);
    return created;
}

COLORREF Form::backgroundOf(ControlId id) const { return systemColour(ui::backgroundOf(id)); }

COLORREF Form::textColourOf(ControlId id) const { return systemColour(textColours_.of(id)); }

HBRUSH Form::brush(COLORREF colour) {
    for (const auto& [made, handle] : brushes_) {
        if (made == colour) return handle;
    }
    const HBRUSH created = CreateSolidBrush(colour);
    brushes_.emplace_back(colour, created);
    return created;
}

// Never narrower than laid out: below it, Wine cut the last letter of
// "кнопки": the face it puts in Tahoma's place draws a pixel past the
// width its own GetTextExtentPoint32 gives.
void Form::fitLabel(ControlId id) {
    const HWND label = handleOf(id);
    const std::wstring caption = widen(text(id));
    HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, fontFor(id));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const ui::Rect& laidOut = ui::layoutOf(id).bounds;
    const int width = ui::labelWidth(size.cx, scaled(laidOut.left + laidOut.width) - scaled(laidOut.left));
    SetWindowPos(label, nullptr, 0, 0, width, scaled(laidOut.height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<ControlId> Form::idOf(HWND window) const {
    const auto found = std::find(handles_.begin(), handles_.end(), window);
    if (window == nullptr || found == handles_.end()) return std::nullopt;
    return static_cast<ControlId>(found - handles_.begin());
}

void Form::show(int showCommand) {
    if (!isMinimized(showCommand)) runWindowShown();
    ShowWindow(handle(), showCommand);
    // Started hidden (by a launcher, a scheduler), the window could never
    // be reached. The first ShowWindow follows the launcher whatever we
    // ask, so the second one decides.
    if (!IsWindowVisible(handle())) ShowWindow(handle(), SW_SHOWNORMAL);
}

void Form::destroy() {
    runWindowClosed();
    DestroyWindow(handle());
}

// Back from another program, the keyboard works where the user left it.
void Form::restoreFocus() {
    HWND target = focusWhenDeactivated_;
    if (target == nullptr || !IsChild(handle(), target) || !IsWindowVisible(target) || !IsWindowEnabled(target)) {
        target = GetNextDlgTabItem(handle(), nullptr, FALSE);
    }
    if (target != nullptr) SetFocus(target);
}

void Form::runWindowShown() {
    if (shownHandlerRan_ || behaviour_ == nullptr) return;
    shownHandlerRan_ = true;
    behaviour_->windowShown();
}

bool Form::takeClosedHandler() {
    if (closedHandlerRan_ || behaviour_ == nullptr) return false;
    closedHandlerRan_ = true;
    return true;
}

void Form::runWindowClosed() {
    if (takeClosedHandler()) behaviour_->windowClosed();
}

void Form::runSessionEnded() {
    if (takeClosedHandler()) behaviour_->endWithoutBoxes();
}

bool Form::handleDialogKeys(MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && enterInListBox(message)) return true;
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && clickFocusedButton(message)) return true;
    return IsDialogMessageW(handle(), &message) != 0;
}

// Enter in a list box's text takes what was typed there.
bool Form::enterInListBox(const MSG& keyDown) {
    const HWND box = GetParent(keyDown.hwnd);
    const auto id = idOf(box);
    if (!id || ui::layoutOf(*id).kind != ControlKind::EditableList) return false;
    if (behaviour_ != nullptr) behaviour_->textEntered(*id);
    return true;
}

// Enter clicks the focused push button, as Space does. The window has no
// default button, so Enter anywhere else clicks nothing.
bool Form::clickFocusedButton(const MSG& keyDown) {
    const HWND button = keyDown.hwnd;
    if (!IsChild(handle(), button)) return false;
    const auto code = SendMessageW(button, WM_GETDLGCODE, 0, 0);
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0) return false;
    // A held key repeats; one press is one click.
    const bool repeated = (keyDown.lParam & (1 << 30)) != 0;
    if (!repeated) SendMessageW(button, BM_CLICK, 0, 0);
    return true;
}

std::string Form::text(ControlId id) const {
    const HWND window = handleOf(id);
    std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    buffer.resize(static_cast<std::size_t>(GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()))));
    return narrow(buffer);
}

void Form::setText(ControlId id, std::string_view text) {
    SetWindowTextW(handleOf(id), widen(text).c_str());
    if (ui::layoutOf(id).kind == ControlKind::Label) fitLabel(id);
}

void Form::setEnabled(ControlId id, bool enabled) {
    if (!enabled) keepFocusVisible(id);
    EnableWindow(handleOf(id), enabled);
}

bool Form::enabled(ControlId id) const { return IsWindowEnabled(handleOf(id)) != 0; }

void Form::setVisible(ControlId id, bool visible) {
    if (!visible) keepFocusVisible(id);
    ShowWindow(handleOf(id), visible ? SW_SHOWNA : SW_HIDE);
}

bool Form::visible(ControlId id) const { return (GetWindowLongPtrW(handleOf(id), GWL_STYLE) & WS_VISIBLE) != 0; }

// Called while the control still shows; with no other to take the focus,
// the window keeps it.
void Form::keepFocusVisible(ControlId leaving) {
    const HWND window = handleOf(leaving);
    const HWND focus = GetFocus();
    if (focus == nullptr || (focus != window && !IsChild(window, focus))) return;
    const auto next = ui::focusAfterLeaving(leaving, *this);
    SetFocus(next ? focusTarget(*next) : handle());
}

bool Form::canFocus(ControlId id) const {
    const HWND control = handleOf(id);
    return IsWindowVisible(control) && IsWindowEnabled(control);
}

// A radio group's focus is on its chosen item, else on its first.
HWND Form::focusTarget(ControlId id) const {
    if (ui::layoutOf(id).kind != ControlKind::RadioGroup) return handleOf(id);
    const int index = selectedIndex(id);
    return index < 0 ? radioItems_.front() : radioItems_[static_cast<std::size_t>(index)];
}

void Form::setTextColour(ControlId id, SystemColour colour) {
    textColours_.set(id, colour);
    InvalidateRect(handleOf(id), nullptr, TRUE);
}

int Form::selectedIndex(ControlId id) const {
    const ui::ControlLayout& entry = ui::layoutOf(id);
    // Typing keeps the list's last choice; the text tells what is chosen.
    if (entry.kind == ControlKind::EditableList) {
        const auto found = std::find(kComPortList.begin(), kComPortList.end(), text(id));
        return found == kComPortList.end() ? -1 : static_cast<int>(found - kComPortList.begin());
    }
    if (entry.kind != ControlKind::RadioGroup) {
        return static_cast<int>(SendMessageW(handleOf(id), CB_GETCURSEL, 0, 0));
    }
    for (std::size_t i = 0; i < radioItems_.size(); ++i) {
        if (SendMessageW(radioItems_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return static_cast<int>(i);
    }
    return -1;
}

void Form::setSelectedIndex(ControlId id, int index) {
    if (ui::layoutOf(id).kind != ControlKind::RadioGroup) {
        SendMessageW(handleOf(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        return;
    }
    for (std::size_t i = 0; i < radioItems_.size(); ++i) {
        SendMessageW(radioItems_[i], BM_SETCHECK, static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// Sized to hold the laid-out client area whatever the frame's thickness.
void Form::placeWindow(int left, int top) {
    const ui::Rect& client = ui::layoutOf(ControlId::MainForm).bounds;
    RECT outer{0, 0, scaled(client.width), scaled(client.height)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    const RECT placed{left, top, left + outer.right - outer.left, top + outer.bottom - outer.top};
    if (IsZoomed(handle())) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(handle(), &placement);
        placement.rcNormalPosition = placed;
        SetWindowPlacement(handle(), &placement);
        return;
    }
    SetWindowPos(handle(), nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Form::dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, MessageHandler handler) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return (form->*handler)(window, message, wParam, lParam);
}

LRESULT CALLBACK Form::formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch(window, message, wParam, lParam, &Form::onFormMessage);
}

LRESULT CALLBACK Form::panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch(window, message, wParam, lParam, &Form::onPanelMessage);
}

// Message boxes run their own message loops, and the service goes on in
// them: no box opens inside a handler, so none is in the middle of one.
void Form::handleSocketEvent(WPARAM wParam, LPARAM lParam) {
    if (socketEvents_) socketEvents_(wParam, lParam);
}

LRESULT Form::onFormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE: onActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
        case WM_CLOSE: onClose(); return 0;
        // Windows ends the process once this returns, and a box would hold
        // the log-off: save now, show nothing, and only when the session
        // really ends.
        case WM_ENDSESSION: if (wParam) runSessionEnded(); return 0;
        case WM_SIZE: onSize(wParam); break;
        case kSocketMessage: handleSocketEvent(wParam, lParam); return 0;
        case kWindowShownMessage: runWindowShown(); return 0;
        case kItemChosenMessage: onItemChosen(static_cast<ControlId>(wParam)); return 0;
        case WM_TIMER: onTimer(wParam); return 0;
        case kCallSoonMessage: onCallSoon(); return 0;
        default: break;
    }
    return onContainerMessage(window, message, wParam, lParam);
}

LRESULT Form::onPanelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: onPaint(window); return 0;
        case WM_PRINTCLIENT: paintContainer(window, reinterpret_cast<HDC>(wParam)); return 0;
        case WM_LBUTTONDBLCLK: onDoubleClick(window); return 0;
        // A panel belongs to the window; it is no window to close.
        case WM_CLOSE: return 0;
        default: break;
    }
    return onContainerMessage(window, message, wParam, lParam);
}

// The window and its panels hold controls: their notifications, their
// colours and the background behind them.
LRESULT Form::onContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: return onCommand(wParam, lParam);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return onColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ERASEBKGND: eraseBackground(window, reinterpret_cast<HDC>(wParam)); return 1;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void Form::onActivate(bool active) {
    if (active) {
        restoreFocus();
    } else {
        focusWhenDeactivated_ = GetFocus();
    }
}

void Form::onClose() {
    ShowWindow(handle(), SW_HIDE);
    PostQuitMessage(0);
}

// A window started minimized shows for the first time when restored.
void Form::onSize(WPARAM kind) {
    const bool shown = kind == SIZE_RESTORED || kind == SIZE_MAXIMIZED;
    if (!shownHandlerRan_ && shown && IsWindowVisible(handle())) PostMessageW(handle(), kWindowShownMessage, 0, 0);
}

void Form::onItemChosen(ControlId id) {
    if (behaviour_ != nullptr) behaviour_->itemChosen(id);
}

void Form::onTimer(WPARAM timer) {
    if (timer == kTickTimer && behaviour_ != nullptr) behaviour_->timerTicked();
}

void Form::callSoon() { PostMessageW(handle(), kCallSoonMessage, 0, 0); }

void Form::onCallSoon() {
    if (behaviour_ != nullptr) behaviour_->showWaitingMessages();
}

void Form::setTicking(bool on) {
    if (on) {
        SetTimer(handle(), kTickTimer, kTickMilliseconds, nullptr);
    } else {
        KillTimer(handle(), kTickTimer);
    }
}

void Form::onPaint(HWND panel) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(panel, &paint);
    paintContainer(panel, dc);
    EndPaint(panel, &paint);
}

void Form::onDoubleClick(HWND panel) {
    if (const auto id = idOf(panel); id && behaviour_ != nullptr) behaviour_->doubleClicked(*id);
}

void Form::eraseBackground(HWND container, HDC dc) {
    RECT area;
    GetClientRect(container, &area);
    FillRect(dc, &area, brush(backgroundOf(idOf(container).value_or(ControlId::MainForm))));
}

LRESULT Form::onCommand(WPARAM wParam, LPARAM lParam) {
    if (behaviour_ == nullptr) return 0;
    const int code = HIWORD(wParam);
    if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
        behaviour_->escapePressed({held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU)});
        return 0;
    }
    const auto id = idOf(reinterpret_cast<HWND>(lParam));
    if (!id) return 0;
    const ControlKind kind = ui::layoutOf(*id).kind;
    if (kind == ControlKind::Button && code == BN_CLICKED) behaviour_->clicked(*id);
    // A typed name is taken on Enter or when the box is left.
    if (kind == ControlKind::EditableList && code == CBN_EDITCHANGE) behaviour_->textEdited(*id);
    if (kind == ControlKind::EditableList && code == CBN_KILLFOCUS) behaviour_->textEntered(*id);
    // The box's text changes only after the notification: act once it has.
    if (kind == ControlKind::EditableList && code == CBN_SELCHANGE) {
        PostMessageW(handle(), kItemChosenMessage, static_cast<WPARAM>(*id), 0);
    }
    return 0;
}

LRESULT Form::onColour(HDC dc, HWND control) {
    auto id = idOf(control);
    if (!id && std::find(radioItems_.begin(), radioItems_.end(), control) != radioItems_.end()) id = ControlId::SeparatorGroup;
    if (!id) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    // A push button draws its own face; the brush paints what shows around it.
    const bool button = ui::layoutOf(*id).kind == ControlKind::Button;
    const COLORREF background = backgroundOf(button ? ui::layoutOf(*id).parent : *id);
    SetTextColor(dc, textColourOf(*id));
    SetBkColor(dc, background);
    return reinterpret_cast<LRESULT>(brush(background));
}

// Panels have a single raised bevel; the radio group an etched frame
// broken by its caption.
void Form::paintContainer(HWND container, HDC dc) {
    RECT area;
    GetClientRect(container, &area);
    const auto id = idOf(container);
    if (!id || ui::layoutOf(*id).kind != ControlKind::RadioGroup) {
        DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
        return;
    }
    const HGDIOBJ oldFont = SelectObject(dc, fontFor(*id));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame = area;
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring caption = widen(ui::layoutOf(*id).caption);
    SetBkColor(dc, backgroundOf(*id));
    SetTextColor(dc, textColourOf(*id));
    RECT captionArea{scaled(8), 0, area.right, metrics.tmHeight};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &captionArea, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    ExtTextOutW(dc, captionArea.left, 0, ETO_OPAQUE, &captionArea, caption.c_str(), static_cast<UINT>(caption.size()),
                nullptr);
    SelectObject(dc, oldFont);
}

}  // namespace tovirel::win32
