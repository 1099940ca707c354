#include "ui/layout.h"

#include <array>
#include <string>

#include "link/serial_link.h"
#include "settings/settings_file.h"
#include "tuning/channel_plan.h"
#include "tuning/tuner_state.h"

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
    return button(id, name, Form1, {80 + 40 * (k - 1), 96, 37, 25}, caption, k - 1);
}

const std::array<ControlLayout, kControlCount> kLayout = [] {
    std::array<ControlLayout, kControlCount> layout = {{
        {.id = Form1, .name = "Form1", .kind = K::Form, .parent = Form1, .bounds = {446, 775, 492, 136},
         .caption = kFormCaption, .font = kTahoma, .colour = C::Desktop, .textColour = C::WindowText},
        panel(Panel3, "Panel3", Form1, {8, 8, 60, 121}, 13),
        label(Label1, "Label1", Panel3, {3, 6, 53, 14}, "Диапазон"),
        panel(Panel6, "Panel6", Form1, {72, 88, 412, 41}, 15),
        channel(1, Button1, "Button1", "1"),
        channel(2, Button2, "Button2", "2"),
        channel(3, Button3, "Button3", "3"),
        channel(4, Button4, "Button4", "4"),
        channel(5, Button5, "Button5", "5"),
        channel(6, Button6, "Button6", "6"),
        channel(7, Button7, "Button7", "7"),
        channel(8, Button8, "Button8", "8"),
        channel(9, Button9, "Button9", "9"),
        button(Button11, "Button11", Form1, {16, 32, 41, 25}, "20 м", 9),
        button(Button12, "Button12", Form1, {16, 64, 41, 25}, "40 м", 10),
        button(Button13, "Button13", Form1, {16, 96, 41, 25}, "80 м", 11),
        button(Button10, "Button10", Form1, {440, 96, 37, 25}, "0", 12),
        panel(Panel5, "Panel5", Form1, {72, 8, 412, 73}, 14),
        label(Label3, "Label3", Panel5, {296, 40, 31, 20}, "МГц"),
        label(Label2, "Label2", Panel5, {139, 5, 126, 14}, "Центральная частота "),
        label(L_Click, "L_Click", Panel5, {40, 8, 6, 14}, kDefaultLabel),
        label(Label4, "Label4", Panel5, {309, 4, 94, 14}, "Порт не открыт!"),
        {.id = Edit1, .name = "Edit1", .kind = K::Edit, .parent = Panel5, .bounds = {112, 24, 177, 42},
         .font = Font{"Courier New", -31, true}, .readOnly = true, .tabOrder = 0},
        button(Button14, "Button14", Panel5, {24, 24, 57, 21}, kPowerOffCaption, 1),
        panel(SetQuartz, "SetQuartz", Panel5, {0, 0, 417, 73}, 2),
        button(SetupBut, "SetupBut", Panel5, {344, 24, 54, 21}, "Setup", 3),
        label(Quartz, "Quartz", SetQuartz, {88, 16, 63, 14}, "Кварц(КГц)"),
        label(Label5, "Label5", SetQuartz, {16, 8, 52, 14}, "Название"),
        label(Label6, "Label6", SetQuartz, {176, 16, 28, 14}, kPortLabel),
        label(Label7, "Label7", SetQuartz, {20, 23, 40, 14}, "кнопки"),
        {.id = FrequQuartz, .name = "FrequQuartz", .kind = K::PickList, .parent = SetQuartz,
         .bounds = {92, 40, 57, 22}, .items = kCrystalChoices, .tabOrder = 0, .itemHeight = 14, .dropDownCount = 2},
        button(OkSet, "OkSet", SetQuartz, {344, 24, 53, 21}, "OK", 1),
        {.id = EditF, .name = "EditF", .kind = K::Edit, .parent = SetQuartz, .bounds = {12, 40, 57, 22},
         .tabOrder = 2},
        {.id = ComBox, .name = "ComBox", .kind = K::EditableList, .parent = SetQuartz, .bounds = {168, 40, 65, 22},
         .items = kPortNames, .tabOrder = 3, .itemHeight = 14},
        {.id = RadioGroup1, .name = "RadioGroup1", .kind = K::RadioGroup, .parent = SetQuartz,
         .bounds = {248, 8, 89, 57}, .caption = "Разделитель", .items = kSeparatorChoices, .tabOrder = 4,
         .selectedIndex = 0},
    }};
    auto at = [&](ControlId id) -> ControlLayout& { return layout[static_cast<std::size_t>(id)]; };
    at(Button1).font = kSansSerif11;
    at(Button13).font = kTahoma;
    at(Panel5).colour = C::Light3D;
    at(Label3).font = Font{"MS Sans Serif", -16};
    at(Label4).font = kTahoma;
    at(Label4).colour = C::ButtonFace;
    at(Label4).textColour = C::Red;
    at(SetQuartz).visible = false;
    return layout;
}();

}  // namespace

std::span<const ControlLayout> mainWindowLayout() { return kLayout; }

const ControlLayout& layoutOf(ControlId id) { return kLayout[static_cast<std::size_t>(id)]; }

const Font& fontOf(ControlId id) {
    const ControlLayout* entry = &layoutOf(id);
    while (!entry->font) entry = &layoutOf(entry->parent);
    return *entry->font;
}

ControlId channelButton(int channel) {
    return channel == kChannelsPerBand ? Button10 : static_cast<ControlId>(static_cast<int>(Button1) + channel - 1);
}

std::optional<int> channelOfButton(ControlId id) {
    if (id == Button10) return kChannelsPerBand;
    const int offset = static_cast<int>(id) - static_cast<int>(Button1);
    if (offset < 0 || offset >= kChannelsPerBand - 1) return std::nullopt;
    return offset + 1;
}

}  // namespace tovirel::ui
