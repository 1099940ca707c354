#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Field: the background of text fields and lists.
enum class SystemColour { Inherit, Desktop, Light3D, ButtonFace, Field, WindowText, Red };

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
    std::size_t maxCharacters = 0;  // what a text box lets be typed, in characters; 0: no limit
};

// A port the port box lists: its name, which the box's text and the
// settings take, and what the list shows of it. Each system gives its own
// list; the box also takes typed text.
struct ListedPort {
    std::string name;
    std::string shown;
};

// The power button's label takes this many characters of what is typed.
inline constexpr std::size_t kPowerLabelLength = 6;

inline constexpr int kFormLeft = 122;
inline constexpr int kFormTop = 103;

// The form itself comes first; its bounds give the client size. Captions
// are in the current language.
std::span<const ControlLayout> mainWindowLayout();
const ControlLayout& layoutOf(ControlId id);
// The control's own font, or the nearest parent's.
const Font& fontOf(ControlId id);

// The rules each front-end realizes from the table:

// A parent's children as they stack, the top one first: windowed controls
// in tab order, the first on top, so Tab walks them in that order; then
// the labels, which lie beneath every windowed sibling.
std::vector<ControlId> childrenTopFirst(ControlId parent);
// Every control Tab stops at, in order: per parent by tab order, into panels.
std::vector<ControlId> tabStops();
// Where a radio group's item stands within the group: one under the other
// below the caption.
Rect radioItemBounds(ControlId group, std::size_t index);
// A control's background: its own colour, else its kind's, else its parent's.
SystemColour backgroundOf(ControlId id);
// A control's text colour as laid out: its own, else its parent's.
SystemColour textColourOf(ControlId id);

ControlId channelButton(int channel);
std::optional<int> channelOfButton(ControlId id);

}  // namespace tovirel::ui
