#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "tests/support/fake_controls.h"
#include "tests/support/fake_settings.h"
#include "tests/support/fake_station_services.h"
#include "tests/support/fake_tuner_view.h"
#include "tests/support/pinned_language.h"
#include "tests/support/recording_port.h"

namespace tovirel::ui {
namespace {

using enum ControlId;
using testing_support::FakeClipboard;
using testing_support::FakeControls;
using testing_support::FakeDialogs;
using testing_support::MemorySettingsStore;
using testing_support::RecordingPort;

class MainWindowTest : public ::testing::Test {
protected:
    // The words clocked out since the log was last cleared, read off the lines.
    std::vector<std::string> sentWords() const {
        std::vector<std::string> words;
        std::string word;
        bool dataHigh = false;
        for (const std::string& event : log) {
            if (event == "RTS+") word.clear();
            if (event == "DTR+" || event == "DTR-") dataHigh = event == "DTR+";
            if (event == "BRK+") word += dataHigh ? '1' : '0';
            if (event == "RTS-") words.push_back(word);
        }
        return words;
    }
    std::size_t count(std::string_view event) const { return std::count(log.begin(), log.end(), event); }
    // The boxes shown once the event at hand is done and the loop turns.
    FakeDialogs& boxes() {
        window.showWaitingMessages();
        return dialogs;
    }

    void show() {
        window.windowShown();
        log.clear();
    }

    const testing_support::PinnedLanguage russian{i18n::Language::ru};
    std::vector<std::string> log;
    FakeControls controls;
    FakeDialogs dialogs;
    FakeClipboard clipboard;
    RecordingPort port{log};
    MemorySettingsStore store;
    station::Station station{port, store, {}};
    MainWindow window{{controls, dialogs, clipboard, {}}, station};
};

TEST_F(MainWindowTest, FirstStartShowsTheDefaultsAndOpensTheDefaultPort) {
    window.windowShown();

    EXPECT_EQ(controls.placedAt, (std::pair{122, 103}));
    EXPECT_EQ(controls[FrequencyDisplay].text, " 7.000000");
    EXPECT_EQ(clipboard.text, " 7.000000");
    EXPECT_EQ(controls[PortBox].text, "COM1");
    EXPECT_EQ(controls[CrystalBox].text, "7200");
    EXPECT_EQ(controls[SeparatorGroup].selectedIndex, 0);
    EXPECT_EQ(controls[PowerLabel].text, "F");
    EXPECT_EQ(controls[ChannelButton1].text, "7.00");
    EXPECT_EQ(controls[ChannelButton10].text, "7.36");
    EXPECT_FALSE(controls[ChannelButton1].enabled);
    EXPECT_FALSE(controls[Band40Button].enabled);
    EXPECT_TRUE(controls[Band20Button].enabled && controls[Band80Button].enabled);
    EXPECT_FALSE(controls[PortNotOpenLabel].visible);
    EXPECT_TRUE(boxes().messages.empty());
    EXPECT_TRUE(boxes().errors.empty());

    // The refresh's word goes out before the port is open and reaches no
    // device; the board gets the word on show once the port has opened.
    const auto open = std::find(log.begin(), log.end(), "open COM1");
    ASSERT_NE(open, log.end());
    EXPECT_LT(std::find(log.begin(), log.end(), "RTS-"), open);
    EXPECT_GT(std::find(open, log.end(), "RTS-"), open);
    EXPECT_EQ(sentWords(), (std::vector<std::string>{"000001111010100011001001", "000001111010100011001001"}));
}

// The service starts on the settings and the port the show handler left,
// whether it was asked for before the window showed or after.
TEST_F(MainWindowTest, WhatWaitsForTheShowRunsOnceTheShowHandlerIsDone) {
    for (const bool askedBeforeShown : {true, false}) {
        SCOPED_TRACE(askedBeforeShown ? "asked before" : "asked after");
        log.clear();
        station::Station itsStation{port, store, {}};
        MainWindow shownWindow{{controls, dialogs, clipboard, {}}, itsStation};
        int runs = 0;
        std::vector<std::string> logWhenRun;
        const auto next = [&] {
            ++runs;
            logWhenRun = log;
        };
        if (askedBeforeShown) shownWindow.whenShown(next);
        EXPECT_EQ(runs, 0) << "not before the window shows";
        shownWindow.windowShown();
        if (!askedBeforeShown) shownWindow.whenShown(next);
        EXPECT_EQ(runs, 1);
        ASSERT_NE(std::find(log.begin(), log.end(), "open COM1"), log.end());
        EXPECT_EQ(logWhenRun, log) << "the port opened and the word on show went out first";
    }
}

TEST_F(MainWindowTest, ButtonsAreWiredToTheirActions) {
    show();
    struct Case {
        ControlId button;
        const char* display;
        const char* word;
    };
    const Case cases[] = {
        {Band20Button, "14.020000", "000101111010100010101001"},
        {ChannelButton6, "14.220000", "000111000110100010101001"},
        {Band80Button, " 3.440000", "000000011010100011101001"},
        {ChannelButton10, " 3.800000", "000000111110100011101001"},
        {Band40Button, " 7.000000", "000001111010100011001001"},
        {ChannelButton9, " 7.320000", "000001110110100011001001"},
        {PowerButton, " 7.320000", "000001110110100001001001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(layoutOf(c.button).name);
        log.clear();
        window.clicked(c.button);
        EXPECT_EQ(controls[FrequencyDisplay].text, c.display);
        EXPECT_EQ(sentWords(), std::vector<std::string>{c.word});
    }
    EXPECT_EQ(controls[PowerButton].text, powerOnCaption());
}

TEST_F(MainWindowTest, SetupModeSwapsTheFrequencyPanel) {
    show();
    const ControlId normal[] = {CentreFrequencyLabel, MegahertzLabel, FrequencyDisplay, PowerLabel, PowerButton, SetupButton};
    for (const bool byDoubleClick : {false, true}) {
        if (byDoubleClick) {
            window.doubleClicked(FrequencyPanel);
        } else {
            window.clicked(SetupButton);
        }
        EXPECT_TRUE(controls[SetupPanel].visible);
        for (ControlId id : normal) EXPECT_FALSE(controls[id].visible) << layoutOf(id).name;
        EXPECT_EQ(controls[PowerLabelEdit].text, controls[PowerLabel].text);

        log.clear();
        window.clicked(OkButton);
        EXPECT_FALSE(controls[SetupPanel].visible);
        for (ControlId id : normal) EXPECT_TRUE(controls[id].visible) << layoutOf(id).name;
        EXPECT_EQ(sentWords().size(), 1u) << "OK refreshes and transmits";
    }
    window.doubleClicked(FrequencyDisplay);
    EXPECT_FALSE(controls[SetupPanel].visible) << "a double click on the display is not the panel's";
}

TEST_F(MainWindowTest, OkKeepsSixCharactersOfTheLabelOrRestoresF) {
    show();
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEFG", "ABCDEF"}, {"QRP", "QRP"}, {"", "F"}, {"Антенна", "Антенн"}, {" ", " "},
    };
    for (const auto& [typed, shown] : cases) {
        window.clicked(SetupButton);
        controls[PowerLabelEdit].text = typed;
        window.clicked(OkButton);
        EXPECT_EQ(controls[PowerLabel].text, shown) << typed;
    }
    window.clicked(SetupButton);
    EXPECT_EQ(controls[PowerLabelEdit].text, " ");
}

TEST_F(MainWindowTest, CrystalAndSeparatorTakeEffectAtTheNextRefresh) {
    show();
    window.clicked(SetupButton);
    controls.setSelectedIndex(CrystalBox, 1);
    controls.setSelectedIndex(SeparatorGroup, 1);
    EXPECT_TRUE(sentWords().empty());
    EXPECT_EQ(controls[FrequencyDisplay].text, " 7.000000");

    window.clicked(ChannelButton2);  // band and channel buttons stay active in setup mode
    EXPECT_EQ(sentWords(), std::vector<std::string>{"000000000110100011001011"});
    EXPECT_EQ(clipboard.text, " 7,040000");

    log.clear();
    controls.setSelectedIndex(CrystalBox, 0);
    window.clicked(OkButton);
    EXPECT_EQ(sentWords(), std::vector<std::string>{"000000000110100011001001"});
}

TEST_F(MainWindowTest, PortBoxChangesReopenAtOnceWithoutSending) {
    show();
    controls.setSelectedIndex(PortBox, 11);
    window.itemChosen(PortBox);
    EXPECT_EQ(log, (std::vector<std::string>{"close", "open COM12"}));

    log.clear();
    port.opening = {PortOpening::Result::NotOpened, {}};
    controls.type(PortBox, "C");
    window.textEdited(PortBox);
    window.textEntered(PortBox);
    EXPECT_EQ(boxes().messages, std::vector<std::string>{"Порт C отсутствует, или занят!"});
    EXPECT_EQ(controls[PortLabel].text, "Порт ?!!!");
    EXPECT_EQ(controls[PortLabel].textColour, SystemColour::Red);
    EXPECT_TRUE(controls[PortNotOpenLabel].visible);
    EXPECT_TRUE(sentWords().empty());

    port.opening = {};
    window.clicked(ChannelButton3);
    EXPECT_TRUE(sentWords().empty()) << "no port open, no line moves";
    controls.type(PortBox, "COM3:");
    window.textEdited(PortBox);
    window.textEntered(PortBox);
    EXPECT_EQ(controls[PortLabel].text, "Порт");
    EXPECT_EQ(controls[PortLabel].textColour, SystemColour::WindowText);
    EXPECT_FALSE(controls[PortNotOpenLabel].visible);
}

TEST_F(MainWindowTest, ATypedPortIsTriedOnceTheUserHasDoneTyping) {
    show();
    window.clicked(SetupButton);
    port.opening = {PortOpening::Result::NotOpened, {}};
    struct Case {
        const char* name;
        std::function<void()> finish;
    };
    const Case cases[] = {
        {"Enter", [&] { window.textEntered(PortBox); }},
        {"OK", [&] { window.clicked(OkButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        boxes().messages.clear();
        std::string typed;
        for (char key : std::string("ttyUSB7")) {
            typed += key;
            controls.type(PortBox, typed);
            window.textEdited(PortBox);
        }
        EXPECT_TRUE(log.empty()) << "no port is tried while typing";
        EXPECT_TRUE(boxes().messages.empty());
        c.finish();
        EXPECT_EQ(boxes().messages, std::vector<std::string>{"Порт ttyUSB7 отсутствует, или занят!"});
        EXPECT_EQ(std::count(log.begin(), log.end(), "open ttyUSB7"), 1);
        window.textEntered(PortBox);
        EXPECT_EQ(boxes().messages.size(), 1u) << "one attempt, one message";
        window.clicked(SetupButton);
    }
}

TEST_F(MainWindowTest, ALostPortIsToldOnceThenReopenedWithTheWordOnShow) {
    show();
    window.clicked(ChannelButton5);
    log.clear();
    port.lineProblem = {LineProblem::Kind::DeviceGone, {}};
    window.clicked(ChannelButton6);
    EXPECT_EQ(boxes().messages, std::vector<std::string>{"Порт COM1 отключён или не отвечает."});
    EXPECT_EQ(controls[PortLabel].text, "Порт ?!!!");
    EXPECT_TRUE(controls[PortNotOpenLabel].visible);
    EXPECT_TRUE(controls.ticking);
    EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 1);

    port.opening = {PortOpening::Result::NotOpened, {}};
    window.clicked(ChannelButton7);
    window.timerTicked();
    EXPECT_EQ(boxes().messages.size(), 1u) << "told once, not at every try";
    EXPECT_TRUE(controls.ticking);

    log.clear();
    port.opening = {};
    window.timerTicked();
    EXPECT_EQ(log.front(), "open COM1");
    EXPECT_EQ(sentWords(), std::vector<std::string>{"000001010110100011001001"}) << "channel 7.24, as on show";
    EXPECT_FALSE(controls.ticking);
    EXPECT_EQ(controls[PortLabel].text, "Порт");
    EXPECT_FALSE(controls[PortNotOpenLabel].visible);
    EXPECT_EQ(boxes().messages.size(), 1u) << "no box for the return";
}

TEST_F(MainWindowTest, APortLostUnderAClientsCommandIsToldOnceTheCommandIsDone) {
    show();
    port.lineProblem = {LineProblem::Kind::DeviceGone, {}};
    EXPECT_EQ(station.session().tuneTo(7'074'000), Session::Tuning::NotSent);
    EXPECT_TRUE(dialogs.messages.empty()) << "no box holds the client's answer";
    EXPECT_EQ(controls.callsSoon, 1);
    window.showWaitingMessages();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Порт COM1 отключён или не отвечает."});
    window.showWaitingMessages();
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// While a box is up its loop runs the service and the port watcher; what
// they ask to tell waits for that box to close: one box at a time.
TEST_F(MainWindowTest, BoxesAskedForWhileABoxIsUpWaitTheirTurn) {
    port.opening = {PortOpening::Result::NotOpened, {}};
    window.windowShown();
    EXPECT_TRUE(dialogs.messages.empty()) << "no box inside the start";
    std::size_t shownDuringTheFirst = 0;
    dialogs.whileShown = [&] {
        port.opening = {};
        window.timerTicked();  // the port comes back under the box
        port.lineProblem = {LineProblem::Kind::DeviceGone, {}};
        EXPECT_EQ(station.session().tuneTo(7'160'000), Session::Tuning::NotSent);
        window.showWaitingMessages();  // the box's loop turns
        shownDuringTheFirst = dialogs.messages.size();
    };
    window.showWaitingMessages();
    EXPECT_EQ(shownDuringTheFirst, 1u) << "no second box over the first";
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Порт COM1 отсутствует, или занят!",
                                                          "Порт COM1 отключён или не отвечает."}));
}

// What the station reports while the window starts, its services' problems
// and warnings among them, waits for a box of its own.
TEST_F(MainWindowTest, AServiceProblemIsToldInABoxThatWaitsItsTurn) {
    struct RefusingListener final : rigctl::Listener {
        std::optional<std::string> listen(const net::ListenSetting&) override {
            return "127.0.0.1:4532: address in use";
        }
        std::uint16_t port() const override { return 4532; }
        void tellJournal(rigctl::ServiceJournal&) override {}
    };
    store.bytes = "[setting]\r\nRigctl=4532\r\n";
    window.whenShown([this] {
        station.startServices({}, station::ServiceRole::BesideWindow,
                              {[](rigctl::Rig&) { return std::make_unique<RefusingListener>(); }, {}});
    });
    window.windowShown();
    EXPECT_TRUE(dialogs.messages.empty()) << "no box inside the start";
    EXPECT_EQ(boxes().messages, std::vector<std::string>{"Служба частоты не запустилась на 127.0.0.1:4532: address "
                                                         "in use. Tovirel работает без неё."});
}

TEST_F(MainWindowTest, EscapePressesThePowerButtonOnlyWhenItCanBePressed) {
    show();
    window.escapePressed({});
    EXPECT_EQ(controls[PowerButton].text, powerOnCaption());
    EXPECT_EQ(sentWords().size(), 1u);

    log.clear();
    window.clicked(SetupButton);
    window.escapePressed({});
    EXPECT_TRUE(sentWords().empty());
    window.clicked(OkButton);

    log.clear();
    controls[PowerButton].enabled = false;
    window.escapePressed({});
    EXPECT_TRUE(sentWords().empty());
    EXPECT_EQ(controls[PowerButton].text, powerOnCaption());
}

TEST_F(MainWindowTest, EscapeWithShiftCtrlOrAltDoesNothing) {
    show();
    const Modifiers held[] = {{.shift = true}, {.control = true}, {.alt = true}, {true, true, true}};
    for (const Modifiers& with : held) {
        SCOPED_TRACE(with.shift + 2 * with.control + 4 * with.alt);
        window.escapePressed(with);
        EXPECT_TRUE(sentWords().empty());
        EXPECT_EQ(controls[PowerButton].text, powerOffCaption());
    }
}

TEST_F(MainWindowTest, ABusyClipboardAtStartStillOpensThePortAndTunes) {
    clipboard.busy = true;
    window.windowShown();
    EXPECT_EQ(boxes().errors, std::vector<std::string>{"Cannot open clipboard."});
    EXPECT_EQ(count("open COM1"), 1u);
    EXPECT_FALSE(controls[PortNotOpenLabel].visible);

    log.clear();
    window.clicked(ChannelButton4);
    EXPECT_EQ(boxes().errors.size(), 2u);
    EXPECT_EQ(controls[FrequencyDisplay].text, " 7.120000");
    EXPECT_EQ(sentWords().size(), 1u) << "the radio is tuned all the same";
}

TEST_F(MainWindowTest, StoredChoicesComeBackAsTheyWereLeft) {
    store.bytes = "[setting]\r\nsB20=$35\r\niP=14\r\nItem=-1\r\nItem1=1\r\nItem2=7\r\nLabel=ABCDEFGH\r\n";
    port.opening = {PortOpening::Result::NotOpened, {}};
    window.windowShown();
    EXPECT_EQ(controls[FrequencyDisplay].text, "14,180000");
    EXPECT_FALSE(controls[ChannelButton5].enabled);
    EXPECT_EQ(controls[PortBox].text, "");
    EXPECT_EQ(controls[CrystalBox].text, "8000");
    EXPECT_EQ(controls[PowerLabel].text, "ABCDEFGH");
    EXPECT_EQ(boxes().messages, std::vector<std::string>{"Порт  отсутствует, или занят!"});
    EXPECT_EQ(count("open "), 1u) << "the port decides that an empty name is no port";

    window.clicked(SetupButton);
    window.clicked(OkButton);
    EXPECT_EQ(controls[PowerLabel].text, "ABCDEF");
}

TEST_F(MainWindowTest, NoBandOnShowKeepsTheDigitCaptions) {
    store.bytes = "[setting]\r\niP=20\r\n";
    window.windowShown();
    EXPECT_EQ(controls[ChannelButton1].text, "1");
    EXPECT_EQ(controls[ChannelButton10].text, "0");
    EXPECT_EQ(controls[FrequencyDisplay].text, ".");
}

TEST_F(MainWindowTest, ClosingSavesWhatTheUserLeft) {
    port.opening = {PortOpening::Result::NotOpened, {}};
    show();
    window.clicked(Band20Button);
    window.clicked(ChannelButton7);
    window.windowClosed();
    EXPECT_EQ(store.bytes,
              "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=55\r\nItem=0\r\niP=14\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n");
}

// What the setup panel was left showing is what the file keeps: the port,
// chosen from the list or typed in, the crystal, the separator, the label.
TEST_F(MainWindowTest, TheSetupPanelsChoicesAreSavedAtClose) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> choosePort;
        std::string saved;
    };
    const std::string rest = "iP=7\r\nLabel=Mine\r\nItem1=1\r\nItem2=1\r\n";
    const Case cases[] = {
        {"from the list",
         [&](MainWindow& w) {
             controls.setSelectedIndex(PortBox, 4);
             w.itemChosen(PortBox);
         },
         "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=4\r\n" + rest},
        {"typed in",
         [&](MainWindow& w) {
             controls.type(PortBox, "COM15");
             w.textEdited(PortBox);
             w.textEntered(PortBox);
         },
         "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=-1\r\n" + rest + "Port=COM15\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore kept;
        station::Station itsStation{port, kept, {}};
        MainWindow choosing{{controls, dialogs, clipboard, {}}, itsStation};
        choosing.windowShown();
        choosing.clicked(SetupButton);
        c.choosePort(choosing);
        controls.setSelectedIndex(CrystalBox, 1);
        controls.setSelectedIndex(SeparatorGroup, 1);
        controls.type(PowerLabelEdit, "Mine");
        choosing.clicked(OkButton);
        choosing.windowClosed();
        EXPECT_EQ(kept.bytes, c.saved);
    }
}

// The page asks the station for the label, which the window keeps there
// as the setup panel closes, not only at the save; the open pages hear of
// a new one at once.
TEST_F(MainWindowTest, ThePageShowsTheLabelTheSetupPanelLeft) {
    testing_support::ServicesSeen seen;
    const auto page = [&seen](const web::Station& shown) {
        seen.shown.push_back(shown);
        return std::make_unique<testing_support::FakePage>(seen);
    };
    store.bytes = "[setting]\r\nLabel=Mine\r\nWeb=8532\r\n";
    window.whenShown([&] {
        station.startServices({}, station::ServiceRole::BesideWindow,
                              {[&seen](rigctl::Rig&) { return std::make_unique<testing_support::FakeListener>(seen); },
                               page});
    });
    window.windowShown();
    ASSERT_EQ(seen.shown.size(), 1u);
    EXPECT_EQ(seen.shown[0].label(), "Mine");
    const int changesBefore = seen.pageChanges;
    window.clicked(SetupButton);
    controls.type(PowerLabelEdit, "UA3ABCD");
    window.clicked(OkButton);
    EXPECT_EQ(seen.shown[0].label(), "UA3ABC");
    EXPECT_EQ(seen.pageChanges, changesBefore + 1);
    window.clicked(SetupButton);
    window.clicked(OkButton);
    EXPECT_EQ(seen.pageChanges, changesBefore + 1) << "the same label is no news";
}

TEST_F(MainWindowTest, AWindowNeverShownSavesNothing) {
    store.bytes = "[setting]\r\nsB40=37\r\n";
    window.windowClosed();
    EXPECT_EQ(store.writes, 0);
    EXPECT_TRUE(boxes().errors.empty());
}

TEST_F(MainWindowTest, AnUnwritableSettingsFileIsReportedInTheErrorBox) {
    show();
    store.writable = false;
    window.windowClosed();
    EXPECT_EQ(boxes().errors, std::vector<std::string>{"Не удалось записать C:\\Radio\\Tovirel.INI."});
}

// With no display a box shows nowhere, and at the session's end one would
// hold it: the choices are saved, what went wrong is only said, and no box
// shows from then on, not even one waiting behind the box on show.
TEST_F(MainWindowTest, EndingWithoutBoxesSavesAndShowsNoBoxFromThenOn) {
    struct Case {
        const char* name;
        bool writable;
        std::optional<std::string> said;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {"saved", true, std::nullopt,
         "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=0\r\niP=14\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"},
        {"unwritable", false, "Не удалось записать C:\\Radio\\Tovirel.INI.", std::nullopt},
    };
    port.opening = {PortOpening::Result::NotOpened, {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDialogs shown;
        MemorySettingsStore kept;
        station::Station itsStation{port, kept, {}};
        MainWindow ending{{controls, shown, clipboard, {}}, itsStation};
        ending.windowShown();
        ending.clicked(Band20Button);
        ending.queueMessage("behind the box on show");
        kept.writable = c.writable;
        std::optional<std::string> said;
        shown.whileShown = [&] { said = ending.endWithoutBoxes(); };

        ending.showWaitingMessages();
        ending.queueMessage("after the end");
        ending.showWaitingMessages();
        ending.windowClosed();

        EXPECT_EQ(shown.messages, std::vector<std::string>{"Порт COM1 отсутствует, или занят!"});
        EXPECT_TRUE(shown.errors.empty());
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(kept.bytes, c.file);
    }
}

TEST_F(MainWindowTest, TheLanguageKeySpeaksForTheWindowOverTheSystem) {
    store.bytes = "[setting]\r\nLanguage=en\r\nItem=2\r\n";
    port.opening = {PortOpening::Result::NotOpened, {}};
    window.windowShown();
    EXPECT_EQ(boxes().messages, std::vector<std::string>{"Port COM3 is missing or in use!"});
    EXPECT_EQ(controls[PortLabel].text, "Port ?!!!");
    window.clicked(PowerButton);
    EXPECT_EQ(controls[PowerButton].text, "On");
    store.writable = false;
    window.windowClosed();
    EXPECT_EQ(boxes().errors, std::vector<std::string>{"Unable to write to C:\\Radio\\Tovirel.INI."});
}

TEST_F(MainWindowTest, AnUnreadableSettingsFileIsReportedOnceAfterThePortOpensAndKept) {
    store.bytes = "[setting]\r\niP=14\r\n";
    store.readable = false;
    port.opening = {PortOpening::Result::NotOpened, {}};
    window.windowShown();
    EXPECT_EQ(controls[FrequencyDisplay].text, " 7.000000");
    EXPECT_EQ(clipboard.text, " 7.000000");
    EXPECT_EQ(count("open COM1"), 1u);
    EXPECT_EQ(boxes().messages, std::vector<std::string>{"Порт COM1 отсутствует, или занят!"});
    EXPECT_EQ(boxes().errors, std::vector<std::string>{"Не удалось прочитать C:\\Radio\\Tovirel.INI; взяты настройки по "
                                                       "умолчанию, файл оставлен как был."});
    window.clicked(Band20Button);
    window.windowClosed();
    EXPECT_EQ(boxes().errors.size(), 1u);
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.bytes, "[setting]\r\niP=14\r\n");
}

TEST_F(MainWindowTest, APortPathKeptInTheSettingsIsTheOneOpened) {
    store.bytes = "[setting]\nItem=2\nPort=/dev/ttyUSB0\n";
    station::Station linuxStation{port, store, {SettingsFormat::Ports::DevicePaths, "\n"}};
    MainWindow keepsPortText{{controls, dialogs, clipboard, {}}, linuxStation};
    keepsPortText.windowShown();
    EXPECT_EQ(controls[PortBox].text, "/dev/ttyUSB0");
    EXPECT_EQ(count("open /dev/ttyUSB0"), 1u);
    keepsPortText.windowClosed();
    EXPECT_EQ(store.bytes, "[setting]\nItem=2\nPort=/dev/ttyUSB0\nsB40=33\nsB80=17\nsB20=49\niP=7\nLabel=F\nItem1=0\n"
                           "Item2=0\n");
}

// On Linux the first port present may be the console: without a port of
// its own in the settings, the window opens none, says nothing is missing
// and shows the setup panel to choose one.
TEST_F(MainWindowTest, OnLinuxNoPortChosenOpensNoneAndShowsTheSetupPanel) {
    for (const char* file : {"", "[setting]\nItem=2\n", "[setting]\nPort=COM3\n"}) {
        SCOPED_TRACE(file);
        log.clear();
        FakeDialogs shown;
        store.bytes = file;
        station::Station linuxStation{port, store, {SettingsFormat::Ports::DevicePaths, "\n"}};
        MainWindow choosing{{controls, shown, clipboard, {}}, linuxStation};
        choosing.windowShown();
        choosing.showWaitingMessages();
        EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& e) { return e.starts_with("open"); }));
        EXPECT_TRUE(controls[SetupPanel].visible);
        EXPECT_EQ(controls[PortBox].text, "");
        EXPECT_TRUE(shown.messages.empty());
    }
}

TEST(ApplicationTexts, ErrorBoxAddsAPeriodOnlyAfterCharactersThatSortAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot open clipboard", "Cannot open clipboard."}, {"Done.", "Done."}, {"Port busy!", "Port busy!"},
        {"Ошибка", "Ошибка."}, {"50%", "50%"}, {"a/", "a/."}, {"", ""},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(errorBoxText(message), shown);
}

TEST(ApplicationTexts, TitleComesFromTheProgramsFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Radio\\tovirel.exe", "tovirel"}, {"C:\\Radio\\TOVIREL.EXE", "Tovirel"}, {"Z:\\a.b\\ToViRel.v2.exe", "Tovirel"},
        {"/opt/tovirel", "tovirel"}, {"C:\\Радио\\РАДИО.exe", "Радио"}, {"C:\\x\\.exe", ""},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(applicationTitle(path), title) << path;
}

}  // namespace
}  // namespace tovirel::ui
