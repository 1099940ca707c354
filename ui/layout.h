#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tovirel::ui {

// Every control of the main window, in the order of creation per parent.
enum class ControlId : int {
    MainForm,
    BandPanel, BandLabel, ChannelFrame,
    ChannelButton1, ChannelButton2, ChannelButton3, ChannelButton4, ChannelButton5, ChannelButton6, ChannelButton7, ChannelButton8, ChannelButton9,
    Band20Button, Band40Button, Band80Button, ChannelButton10,
    FrequencyPanel,
    MegahertzLabel, CentreFrequencyLabel, PowerLabel, PortNotOpenLabel, FrequencyDisplay, PowerButton, SetupPanel, SetupButton,
    CrystalLabel, PowerLabelCaption1, PortLabel, PowerLabelCaption2, CrystalBox, OkButton, PowerLabelEdit, PortBox, SeparatorGroup,
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::SeparatorGroup) + 1;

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
