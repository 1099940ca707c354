#include "ui/shown_texts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/pinned_language.h"

namespace tovirel::ui {
namespace {

using enum ControlId;

// A list as a system may give it: a text shown for each port.
const ListedPort kPortList[] = {{"COM13", "COM13"}, {"/dev/ttyUSB0", "FT232R USB UART (ttyUSB0)"}};

bool shows(ControlId id, TextPlace place, std::string_view text) {
    const auto texts = shownTexts(kPortList);
    return std::any_of(texts.begin(), texts.end(), [&](const ShownText& shown) {
        return shown.control == id && shown.place == place && shown.text == text;
    });
}

TEST(ShownTexts, ListTheTableAndWhatTheProgramPutsThereInTheCurrentLanguage) {
    using i18n::Language;
    struct Case {
        Language language;
        ControlId id;
        TextPlace place;
        std::string_view text;
    };
    const Case cases[] = {
        {Language::ru, BandLabel, TextPlace::Caption, "Диапазон"},
        {Language::ru, Band20Button, TextPlace::Caption, "20 м"},
        {Language::ru, ChannelButton1, TextPlace::Caption, "1"},
        {Language::ru, ChannelButton1, TextPlace::Caption, "3.44"},
        {Language::ru, ChannelButton5, TextPlace::Caption, "7.16"},
        {Language::ru, ChannelButton10, TextPlace::Caption, "14.38"},
        {Language::ru, PowerButton, TextPlace::Caption, "Выкл."},
        {Language::ru, PowerButton, TextPlace::Caption, "Вкл."},
        {Language::ru, PortLabel, TextPlace::Caption, "Порт"},
        {Language::ru, PortLabel, TextPlace::Caption, "Порт ?!!!"},
        {Language::ru, PowerLabel, TextPlace::Caption, "F"},
        {Language::ru, PowerLabelEdit, TextPlace::Caption, "UA3QRP"},
        {Language::ru, FrequencyDisplay, TextPlace::Caption, "14.380000"},
        {Language::ru, FrequencyDisplay, TextPlace::Caption, " 3,440000"},
        {Language::ru, CrystalBox, TextPlace::Item, "8000"},
        {Language::ru, PortBox, TextPlace::Item, "COM13"},
        {Language::en, PortBox, TextPlace::Item, "FT232R USB UART (ttyUSB0)"},
        {Language::ru, SeparatorGroup, TextPlace::Caption, "Разделитель"},
        {Language::ru, SeparatorGroup, TextPlace::Item, "Запятая"},
        {Language::en, BandLabel, TextPlace::Caption, "Band"},
        {Language::en, Band80Button, TextPlace::Caption, "80 m"},
        {Language::en, CentreFrequencyLabel, TextPlace::Caption, "Centre frequency "},
        {Language::en, PortNotOpenLabel, TextPlace::Caption, "Port not open!"},
        {Language::en, PowerButton, TextPlace::Caption, "Off"},
        {Language::en, PortLabel, TextPlace::Caption, "Port ?!!!"},
        {Language::en, SeparatorGroup, TextPlace::Item, "Comma"},
        {Language::en, ChannelButton5, TextPlace::Caption, "7.16"},
    };
    for (const Case& c : cases) {
        const testing_support::PinnedLanguage pinned(c.language);
        EXPECT_TRUE(shows(c.id, c.place, c.text)) << layoutOf(c.id).name << " " << c.text;
    }
    for (Language language : {Language::ru, Language::en}) {
        const testing_support::PinnedLanguage pinned(language);
        EXPECT_FALSE(shows(MainForm, TextPlace::Caption, layoutOf(MainForm).caption)) << "the window manager draws it";
        EXPECT_FALSE(shows(BandLabel, TextPlace::Caption, language == Language::ru ? "Band" : "Диапазон"));
        EXPECT_FALSE(shows(PortBox, TextPlace::Item, "/dev/ttyUSB0")) << "the list shows what a port is, not its name";
        const auto texts = shownTexts(kPortList);
        for (const ShownText& shown : texts) {
            EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const ShownText& other) {
                          return other.control == shown.control && other.place == shown.place && other.text == shown.text;
                      }),
                      1)
                << shown.text;
        }
    }
}

TEST(ShownTexts, ALabelsRoomRunsToItsNeighbourOrItsPanelsBevel) {
    struct Case {
        ControlId id;
        int width;
    };
    const Case cases[] = {
        {BandLabel, 56},               // the panel's edge, 60 wide, less its bevel
        {PowerLabel, 99},              // to the centre frequency's caption
        {PortNotOpenLabel, 102},       // past the Setup button's rows, to the bevel
        {PortLabel, 72},               // to the separator group
        {PowerLabelCaption1, 72},      // to the crystal's caption, on part of its rows
        {PowerLabelCaption2, 68},
        {MegahertzLabel, 48},          // to the Setup button
    };
    for (const Case& c : cases) {
        const Rect room = textRoom({c.id, TextPlace::Caption, 0, {}});
        EXPECT_EQ(room.width, c.width) << layoutOf(c.id).name;
        EXPECT_EQ(room.height, layoutOf(c.id).bounds.height) << layoutOf(c.id).name;
    }
}

TEST(ShownTexts, AGroupsItemsHaveTheirRowsAndOtherTextsTheirControl) {
    const Rect item = textRoom({SeparatorGroup, TextPlace::Item, 1, "Comma"});
    const Rect row = radioItemBounds(SeparatorGroup, 1);
    EXPECT_EQ(item.left, layoutOf(SeparatorGroup).bounds.left + row.left);
    EXPECT_EQ(item.top, layoutOf(SeparatorGroup).bounds.top + row.top);
    EXPECT_EQ(item.width, row.width);
    EXPECT_EQ(textRoom({SeparatorGroup, TextPlace::Caption, 0, "Separator"}).width, 81);
    const Rect display = textRoom({FrequencyDisplay, TextPlace::Caption, 0, "14.380000"});
    EXPECT_EQ(display.width, 177);
    EXPECT_EQ(display.height, 42);
}

}  // namespace
}  // namespace tovirel::ui
