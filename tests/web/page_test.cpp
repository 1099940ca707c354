#include "web/page.h"

#include <gtest/gtest.h>

#include "tests/web/fake_station.h"
#include "web/page_state.h"

namespace tovirel::web {
namespace {

using i18n::Language;
using testing_support::FakeStation;

TEST(PageState, TheWindowsDisplayButtonsPowerLabelAndPort) {
    FakeStation station;
    station.label = "UA3<x>";
    const PageState state = pageStateOf(station.session, PortState::Lost, station.label);
    EXPECT_EQ(state.frequency, "7.160000");
    EXPECT_EQ(state.band, kBand40);
    ASSERT_EQ(state.channels.size(), 10u);
    EXPECT_EQ(state.channels[0], (ChannelButton{"7.00", 7'000'000}));
    EXPECT_EQ(state.channels[9], (ChannelButton{"7.36", 7'360'000}));
    EXPECT_EQ(state.channel, 5);
    EXPECT_TRUE(state.powerOn);
    EXPECT_EQ(stateEvent(state),
              "data: {\"frequency\":\"7.160000\",\"band\":7,\"captions\":[\"7.00\",\"7.04\",\"7.08\",\"7.12\","
              "\"7.16\",\"7.20\",\"7.24\",\"7.28\",\"7.32\",\"7.36\"],\"centres\":[7000000,7040000,7080000,7120000,"
              "7160000,7200000,7240000,7280000,7320000,7360000],\"channel\":5,\"power\":true,\"label\":"
              "\"UA3\\u003cx>\",\"port\":\"lost\"}\n\n");
}

TEST(PageState, TheSeparatorAsChosenAndNoChannelsWithoutABand) {
    FakeStation station;
    station.session.setDisplayChoices({std::string(kCrystalChoices[0]), 1});
    station.session.refresh();
    EXPECT_EQ(pageStateOf(station.session, PortState::Open, "").frequency, "7,160000");
    station.session.state().Band = 0;
    station.session.refresh();
    const PageState state = pageStateOf(station.session, PortState::NotChosen, "");
    EXPECT_TRUE(state.channels.empty());
    EXPECT_EQ(state.channel, 0);
}

TEST(JsonEscaped, QuotesBackslashesControlsAndScriptEnds) {
    EXPECT_EQ(jsonEscaped("a\"b\\c\n\x01</script>Ж"), "a\\\"b\\\\c\\u000a\\u0001\\u003c/script>Ж");
}

TEST(PageDocument, DrawsTheStateForBrowsersWithoutScriptInTheReadersLanguage) {
    FakeStation station;
    station.label = "<b>&";
    const PageState state = pageStateOf(station.session, PortState::NotChosen, station.label);
    const std::string english = pageDocument(state, Language::en, Notice::NoPort);
    for (const char* part : {"<html lang=\"en\">", "<span id=\"digits\">7.160000</span>",
                             "<button name=\"band\" value=\"14\" aria-pressed=\"false\">20 m</button>",
                             "<button name=\"band\" value=\"7\" class=\"on\" aria-pressed=\"true\">40 m</button>",
                             "<button name=\"hz\" value=\"7160000\" class=\"on\" aria-pressed=\"true\">7.16</button>",
                             "<form id=\"tap\" method=\"post\" action=\"/tap\">", "No port chosen.",
                             "No port is open: nothing was changed.", "&lt;b&gt;&amp;", "The synthesizer is on.",
                             "value=\"0\" aria-checked=\"true\">Off</button>"}) {
        EXPECT_NE(english.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(english.find("<b>&"), std::string::npos);
    const std::string russian = pageDocument(state, Language::ru, Notice::None);
    for (const char* part : {"<html lang=\"ru\">", ">20 м</button>", "Порт не выбран.", "Синтезатор включён.",
                             ">Выкл.</button>"}) {
        EXPECT_NE(russian.find(part), std::string::npos) << part;
    }
}

TEST(PageDocument, OneDocumentWellUnder64KiB) {
    FakeStation station;
    const std::string page = pageDocument(pageStateOf(station.session, PortState::Open, "F"), Language::ru,
                                          Notice::NotSent);
    EXPECT_LT(page.size(), 16u * 1024);
    EXPECT_EQ(page.find("src="), std::string::npos) << "nothing loaded from elsewhere";
    EXPECT_EQ(page.find("href="), std::string::npos);
}

TEST(Notices, NamedInTheAddressAndToldInWords) {
    for (const Notice notice : {Notice::NoPort, Notice::NotSent}) {
        EXPECT_EQ(noticeNamed(noticeName(notice)), notice);
        EXPECT_FALSE(noticeText(Language::en, notice).empty());
    }
    EXPECT_EQ(noticeNamed("<script>"), Notice::None);
    EXPECT_EQ(noticeText(Language::en, Notice::None), "");
}

}  // namespace
}  // namespace tovirel::web
