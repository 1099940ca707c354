#include "ui/shown_texts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovirel::ui {
namespace {

using enum ControlId;

bool shows(ControlId id, TextPlace place, std::string_view text) {
    const auto texts = shownTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const ShownText& shown) {
        return shown.control == id && shown.place == place && shown.text == text;
    });
}

TEST(ShownTexts, ListTheTableAndWhatTheProgramPutsThere) {
    struct Case {
        ControlId id;
        TextPlace place;
        std::string_view text;
    };
    const Case cases[] = {
        {BandLabel, TextPlace::Caption, "Диапазон"},
        {ChannelButton1, TextPlace::Caption, "1"},
        {ChannelButton1, TextPlace::Caption, "3.44"},
        {ChannelButton5, TextPlace::Caption, "7.16"},
        {ChannelButton10, TextPlace::Caption, "14.38"},
        {PowerButton, TextPlace::Caption, "Выкл."},
        {PowerButton, TextPlace::Caption, "Вкл."},
        {PortLabel, TextPlace::Caption, "Порт"},
        {PortLabel, TextPlace::Caption, "Порт ?!!!"},
        {PowerLabel, TextPlace::Caption, "F"},
        {PowerLabelEdit, TextPlace::Caption, "UA3QRP"},
        {FrequencyDisplay, TextPlace::Caption, "14.380000"},
        {FrequencyDisplay, TextPlace::Caption, " 3,440000"},
        {CrystalBox, TextPlace::Item, "8000"},
        {PortBox, TextPlace::Item, "COM13"},
        {SeparatorGroup, TextPlace::Caption, "Разделитель"},
        {SeparatorGroup, TextPlace::Item, "Запятая"},
    };
    for (const Case& c : cases) EXPECT_TRUE(shows(c.id, c.place, c.text)) << layoutOf(c.id).name << " " << c.text;
    EXPECT_FALSE(shows(MainForm, TextPlace::Caption, layoutOf(MainForm).caption)) << "the window manager draws it";
    const auto texts = shownTexts();
    for (const ShownText& shown : texts) {
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const ShownText& other) {
                      return other.control == shown.control && other.place == shown.place && other.text == shown.text;
                  }),
                  1)
            << shown.text;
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
    const Rect item = textRoom({SeparatorGroup, TextPlace::Item, 1, "Запятая"});
    const Rect row = radioItemBounds(SeparatorGroup, 1);
    EXPECT_EQ(item.left, layoutOf(SeparatorGroup).bounds.left + row.left);
    EXPECT_EQ(item.top, layoutOf(SeparatorGroup).bounds.top + row.top);
    EXPECT_EQ(item.width, row.width);
    EXPECT_EQ(textRoom({SeparatorGroup, TextPlace::Caption, 0, "Разделитель"}).width, 81);
    const Rect display = textRoom({FrequencyDisplay, TextPlace::Caption, 0, "14.380000"});
    EXPECT_EQ(display.width, 177);
    EXPECT_EQ(display.height, 42);
}

}  // namespace
}  // namespace tovirel::ui
