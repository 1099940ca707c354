#include "ui/layout.h"

#include <array>
#include <memory>
#include <string>

#include "i18n/i18n.h"
#include "settings/settings_file.h"
#include "tuning/channel_plan.h"

namespace tovirel::ui {
namespace {

using enum ControlId;
using K = ControlKind;
using C = SystemColour;

constexpr std::string_view kFormCaption =
    "Tovirel  v 1.4                                                                                              Kavud";

constexpr Font kTahoma{"Tahoma", -12};
constexpr Font kSansSerif11{"MS Sans Serif", -11};

constexpr ControlLayout button(ControlId id, std::string_view name, ControlId parent, Rect bounds,
                             std::string_view caption, int tabOrder) {
    return {.id = id, .name = name, .kind = K::Button, .parent = parent, .bounds = bounds, .caption = caption,
            .tabOrder = tabOrder};
}

constexpr ControlLayout label(ControlId id, std::string_view name, ControlId parent, Rect bounds,
                            std::string_view caption) {
    return {.id = id, .name = name, .kind = K::Label, .parent = parent, .bounds = bounds, .caption = caption};
}

constexpr ControlLayout panel(ControlId id, std::string_view name, ControlId parent, Rect bounds, int tabOrder) {
    return {.id = id, .name = name, .kind = K::Panel, .parent = parent, .bounds = bounds, .tabOrder = tabOrder};
}

constexpr ControlLayout channel(int k, ControlId id, std::string_view name, std::string_view caption) {
    return button(id, name, MainForm, {80 + 40 * (k - 1), 96, 37, 25}, caption, k - 1);
}

// One language's captions, kept beside the table that views them.
struct WindowLayout {
    std::array<std::string, 3> bandCaptions;
    // Index 0 shows a point, any other a comma.
    std::array<std::string_view, 2> separatorChoices;
    std::array<ControlLayout, kControlCount> controls;
};

void build(WindowLayout& window, i18n::Language language) {
    const auto text = [language](i18n::Msg message) { return i18n::catalogText(language, message); };
    const auto bandCaption = [&](std::string_view metres) { return i18n::fill(text(i18n::Msg::BandButton), {metres}); };
    window.bandCaptions = {bandCaption("20"), bandCaption("40"), bandCaption("80")};
    window.separatorChoices = {text(i18n::Msg::SeparatorPoint), text(i18n::Msg::SeparatorComma)};
    window.controls = {{
        {.id = MainForm, .name = "Form1", .kind = K::Form, .parent = MainForm, .bounds = {446, 775, 492, 136},
         .caption = kFormCaption, .font = kTahoma, .colour = C::Desktop, .textColour = C::WindowText},
        panel(BandPanel, "Panel3", MainForm, {8, 8, 60, 121}, 13),
        label(BandLabel, "Label1", BandPanel, {3, 6, 53, 14}, text(i18n::Msg::BandCaption)),
        panel(ChannelFrame, "Panel6", MainForm, {72, 88, 412, 41}, 15),
        channel(1, ChannelButton1, "Button1", "1"),
        channel(2, ChannelButton2, "Button2", "2"),
        channel(3, ChannelButton3, "Button3", "3"),
        channel(4, ChannelButton4, "Button4", "4"),
        channel(5, ChannelButton5, "Button5", "5"),
        channel(6, ChannelButton6, "Button6", "6"),
        channel(7, ChannelButton7, "Button7", "7"),
        channel(8, ChannelButton8, "Button8", "8"),
        channel(9, ChannelButton9, "Button9", "9"),
        button(Band20Button, "Button11", MainForm, {16, 32, 41, 25}, window.bandCaptions[0], 9),
        button(Band40Button, "Button12", MainForm, {16, 64, 41, 25}, window.bandCaptions[1], 10),
        button(Band80Button, "Button13", MainForm, {16, 96, 41, 25}, window.bandCaptions[2], 11),
        button(ChannelButton10, "Button10", MainForm, {440, 96, 37, 25}, "0", 12),
        panel(FrequencyPanel, "Panel5", MainForm, {72, 8, 412, 73}, 14),
        label(MegahertzLabel, "Label3", FrequencyPanel, {296, 40, 31, 20}, text(i18n::Msg::MegahertzCaption)),
        label(CentreFrequencyLabel, "Label2", FrequencyPanel, {139, 5, 126, 14}, text(i18n::Msg::CentreFrequencyCaption)),
        label(PowerLabel, "L_Click", FrequencyPanel, {40, 8, 6, 14}, kDefaultLabel),
        label(PortNotOpenLabel, "Label4", FrequencyPanel, {309, 4, 94, 14}, text(i18n::Msg::PortNotOpen)),
        {.id = FrequencyDisplay, .name = "Edit1", .kind = K::Edit, .parent = FrequencyPanel, .bounds = {112, 24, 177, 42},
         .font = Font{"Courier New", -31, true}, .readOnly = true, .tabOrder = 0},
        button(PowerButton, "Button14", FrequencyPanel, {24, 24, 57, 21}, text(i18n::Msg::PowerOff), 1),
        panel(SetupPanel, "SetQuartz", FrequencyPanel, {0, 0, 417, 73}, 2),
        button(SetupButton, "SetupBut", FrequencyPanel, {344, 24, 54, 21}, text(i18n::Msg::SetupButton), 3),
        label(CrystalLabel, "Quartz", SetupPanel, {88, 16, 63, 14}, text(i18n::Msg::CrystalCaption)),
        label(PowerLabelCaption1, "Label5", SetupPanel, {16, 8, 52, 14}, text(i18n::Msg::LabelCaptionFirstLine)),
        label(PortLabel, "Label6", SetupPanel, {176, 16, 28, 14}, text(i18n::Msg::PortCaption)),
        label(PowerLabelCaption2, "Label7", SetupPanel, {20, 23, 40, 14}, text(i18n::Msg::LabelCaptionSecondLine)),
        {.id = CrystalBox, .name = "FrequQuartz", .kind = K::PickList, .parent = SetupPanel,
         .bounds = {92, 40, 57, 22}, .items = kCrystalChoices, .tabOrder = 0, .itemHeight = 14, .dropDownCount = 2},
        button(OkButton, "OkSet", SetupPanel, {344, 24, 53, 21}, text(i18n::Msg::OkButton), 1),
        {.id = PowerLabelEdit, .name = "EditF", .kind = K::Edit, .parent = SetupPanel, .bounds = {12, 40, 57, 22},
         .tabOrder = 2, .maxCharacters = kPowerLabelLength},
        {.id = PortBox, .name = "ComBox", .kind = K::EditableList, .parent = SetupPanel, .bounds = {168, 40, 65, 22},
         .tabOrder = 3, .itemHeight = 14},
        {.id = SeparatorGroup, .name = "RadioGroup1", .kind = K::RadioGroup, .parent = SetupPanel,
         .bounds = {248, 8, 89, 57}, .caption = text(i18n::Msg::SeparatorCaption), .items = window.separatorChoices,
         .tabOrder = 4, .selectedIndex = 0},
    }};
    auto at = [&](ControlId id) -> ControlLayout& { return window.controls[static_cast<std::size_t>(id)]; };
    at(ChannelButton1).font = kSansSerif11;
    at(Band80Button).font = kTahoma;
    at(FrequencyPanel).colour = C::Light3D;
    at(MegahertzLabel).font = Font{"MS Sans Serif", -16};
    at(PortNotOpenLabel).font = kTahoma;
    at(PortNotOpenLabel).colour = C::ButtonFace;
    at(PortNotOpenLabel).textColour = C::Red;
    at(SetupPanel).visible = false;
}

// Built the first time a language is asked for; a table's views point into
// its own captions, so it never moves.
const std::array<ControlLayout, kControlCount>& layoutIn(i18n::Language language) {
    static std::array<std::unique_ptr<WindowLayout>, i18n::kLanguageCount> built;
    std::unique_ptr<WindowLayout>& slot = built[static_cast<std::size_t>(language)];
    if (!slot) {
        slot = std::make_unique<WindowLayout>();
        build(*slot, language);
    }
    return slot->controls;
}

}  // namespace

std::span<const ControlLayout> mainWindowLayout() { return layoutIn(i18n::currentLanguage()); }

const ControlLayout& layoutOf(ControlId id) { return mainWindowLayout()[static_cast<std::size_t>(id)]; }

const Font& fontOf(ControlId id) {
    const ControlLayout* entry = &layoutOf(id);
    while (!entry->font) entry = &layoutOf(entry->parent);
    return *entry->font;
}

// A dozen siblings at most: an insertion keeps the table's order among
// equals without the size of a library sort in the Windows program.
std::vector<ControlId> childrenTopFirst(ControlId parent) {
    const auto stacksAbove = [](ControlId a, ControlId b) {
        const ControlLayout& first = layoutOf(a);
        const ControlLayout& second = layoutOf(b);
        return std::pair(first.kind == K::Label, first.tabOrder) < std::pair(second.kind == K::Label, second.tabOrder);
    };
    std::vector<ControlId> children;
    for (const ControlLayout& entry : mainWindowLayout()) {
        if (entry.id == MainForm || entry.parent != parent) continue;
        auto place = children.end();
        while (place != children.begin() && stacksAbove(entry.id, *(place - 1))) --place;
        children.insert(place, entry.id);
    }
    return children;
}

namespace {

void collectTabStops(ControlId parent, std::vector<ControlId>& stops) {
    for (ControlId id : childrenTopFirst(parent)) {
        const ControlLayout& entry = layoutOf(id);
        if (entry.tabOrder < 0) continue;
        if (entry.kind == K::Panel) {
            collectTabStops(id, stops);
        } else {
            stops.push_back(id);
        }
    }
}

}  // namespace

std::vector<ControlId> tabStops() {
    std::vector<ControlId> stops;
    collectTabStops(MainForm, stops);
    return stops;
}

Rect radioItemBounds(ControlId group, std::size_t index) {
    constexpr int kCaptionSpace = 15;
    constexpr int kItemPitch = 19;
    constexpr int kItemHeight = 17;
    return {8, kCaptionSpace + static_cast<int>(index) * kItemPitch, layoutOf(group).bounds.width - 12, kItemHeight};
}

SystemColour backgroundOf(ControlId id) {
    const ControlLayout& entry = layoutOf(id);
    if (entry.colour != C::Inherit) return entry.colour;
    switch (entry.kind) {
        case K::Form: return C::Desktop;
        case K::Panel:
        case K::Button: return C::ButtonFace;
        case K::Edit:
        case K::PickList:
        case K::EditableList: return C::Field;
        case K::Label:
        case K::RadioGroup: break;
    }
    return backgroundOf(entry.parent);
}

SystemColour textColourOf(ControlId id) {
    const ControlLayout& entry = layoutOf(id);
    if (entry.textColour != C::Inherit || id == MainForm) return entry.textColour;
    return textColourOf(entry.parent);
}

ControlId channelButton(int channel) {
    return channel == kChannelsPerBand ? ChannelButton10 : static_cast<ControlId>(static_cast<int>(ChannelButton1) + channel - 1);
}

std::optional<int> channelOfButton(ControlId id) {
    if (id == ChannelButton10) return kChannelsPerBand;
    const int offset = static_cast<int>(id) - static_cast<int>(ChannelButton1);
    if (offset < 0 || offset >= kChannelsPerBand - 1) return std::nullopt;
    return offset + 1;
}

}  // namespace tovirel::ui
