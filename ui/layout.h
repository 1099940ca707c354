#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tovirel::ui {

// Every control of the main window, in the order of creation per parent.
enum class ControlId : int {
    Form1,
    Panel3, Label1, Panel6,
    Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9,
    Button11, Button12, Button13, Button10,
    Panel5,
    Label3, Label2, L_Click, Label4, Edit1, Button14, SetQuartz, SetupBut,
    Quartz, Label5, Label6, Label7, FrequQuartz, OkSet, EditF, ComBox, RadioGroup1,
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::RadioGroup1) + 1;

enum class ControlKind { Form, Panel, Label, Button, Edit, PickList, EditableList, RadioGroup };

enum class SystemColour { Inherit, Desktop, Light3D, ButtonFace, WindowText, Red };

struct Font {
    std::string_view face;
    int height;  // pixels at 96 DPI, character height
    bool bold = false;
};

struct Rect {
    int left, top, width, height;  // at 96 DPI, within the parent's client area
};

struct ControlLayout {
    ControlId id;
    std::string_view name;
    ControlKind kind;
    ControlId parent;
    Rect bounds;
    std::string_view caption = {};
    std::span<const std::string_view> items = {};
    std::optional<Font> font = {};  // none: the parent's
    SystemColour colour = SystemColour::Inherit;
    SystemColour textColour = SystemColour::Inherit;
    bool visible = true;
    bool readOnly = false;
    int tabOrder = -1;  // per parent; -1 for labels, which take no focus
    int itemHeight = 0;
    int dropDownCount = 8;
    int selectedIndex = -1;
};

inline constexpr int kFormLeft = 122;
inline constexpr int kFormTop = 103;

// The form itself comes first; its bounds give the client size.
std::span<const ControlLayout> mainWindowLayout();
const ControlLayout& layoutOf(ControlId id);
// The control's own font, or the nearest parent's.
const Font& fontOf(ControlId id);

ControlId channelButton(int channel);
std::optional<int> channelOfButton(ControlId id);

}  // namespace tovirel::ui
