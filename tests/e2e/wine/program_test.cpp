// The real tovirel.exe, driven the way a user drives it. Run with the
// program's path after the test flags, a pseudo-terminal linked as COM12.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "i18n/i18n.h"
#include "tests/e2e/wine/program_driver.h"
#include "tests/support/pinned_language.h"
#include "win32/system_language.h"
#include "win32/wide_text.h"

namespace tovirel::testing_support {
namespace {

namespace fs = std::filesystem;
using enum ui::ControlId;

fs::path gProgram;

const std::string kDefaultsFile =
    "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=0\r\niP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n";

// The settings of a first start in Russian, the language these tests read
// the window in, whatever Wine's is.
const std::string kRussian = "[setting]\r\nLanguage=ru\r\n";

bool portOpens(const wchar_t* device) {
    const HANDLE port = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) return false;
    CloseHandle(port);
    return true;
}

// Whether COM1 exists depends on the machine: with none, the first start
// must say so.
void expectStartUpPortMessage(ProgramDriver& program, bool com1Opens,
                              std::string_view text = "Порт COM1 отсутствует, или занят!") {
    if (com1Opens) return;
    const auto box = program.waitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->caption, "tovirel");
    program.answerMessageBox();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { com1Opens = portOpens(L"\\\\.\\COM1"); }
    bool com1Opens = false;
};

TEST_F(ProgramTest, FirstStartShows40mAndClosingWritesTheDefaults) {
    ProgramDriver program(gProgram);
    ASSERT_TRUE(program.started());
    // Without a Language key, in the system's language.
    const bool russianSystem = win32::systemLanguage() == i18n::Language::ru;
    expectStartUpPortMessage(program, com1Opens,
                             russianSystem ? "Порт COM1 отсутствует, или занят!" : "Port COM1 is missing or in use!");

    EXPECT_EQ(program.text(MainForm), "Tovirel  v 1.4" + std::string(94, ' ') + "Kavud");
    EXPECT_EQ(program.text(FrequencyDisplay), " 7.000000");
    EXPECT_EQ(clipboardText(), " 7.000000");
    const char* captions[] = {"7.00", "7.04", "7.08", "7.12", "7.16", "7.20", "7.24", "7.28", "7.32", "7.36"};
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(program.text(ui::channelButton(k)), captions[k - 1]);
        EXPECT_EQ(program.enabled(ui::channelButton(k)), k != 1) << k;
    }
    EXPECT_TRUE(program.enabled(Band20Button));
    EXPECT_FALSE(program.enabled(Band40Button));
    EXPECT_TRUE(program.enabled(Band80Button));
    EXPECT_EQ(program.visible(PortNotOpenLabel), !com1Opens);
    EXPECT_FALSE(program.visible(SetupPanel));
    EXPECT_EQ(program.text(PortBox), "COM1");
    EXPECT_EQ(program.text(CrystalBox), "7200");
    EXPECT_EQ(program.text(PowerLabel), "F");

    RECT frame;
    GetWindowRect(program.form(), &frame);
    EXPECT_EQ(frame.left, 122);
    EXPECT_EQ(frame.top, 103);
    RECT client;
    GetClientRect(program.form(), &client);
    EXPECT_EQ(client.right, 492);
    EXPECT_EQ(client.bottom, 136);

    program.requestClose();
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(program.settingsBytes(), kDefaultsFile);
}

// Every word of the window, as Win32 reads it back, and a message box, in
// the language the settings name.
TEST_F(ProgramTest, TheWindowAndItsMessagesSpeakTheLanguageOfTheSettings) {
    struct Caption {
        ui::ControlId control;
        const char* ru;
        const char* en;
    };
    const Caption captions[] = {
        {BandLabel, "Диапазон", "Band"},
        {Band20Button, "20 м", "20 m"},
        {Band40Button, "40 м", "40 m"},
        {Band80Button, "80 м", "80 m"},
        {CentreFrequencyLabel, "Центральная частота ", "Centre frequency "},
        {MegahertzLabel, "МГц", "MHz"},
        {PortNotOpenLabel, "Порт не открыт!", "Port not open!"},
        {PowerButton, "Выкл.", "Off"},
        {SetupButton, "Setup", "Setup"},
        {PowerLabelCaption1, "Название", "Button"},
        {PowerLabelCaption2, "кнопки", "label"},
        {CrystalLabel, "Кварц(КГц)", "Xtal(kHz)"},
        {PortLabel, "Порт ?!!!", "Port ?!!!"},
        {SeparatorGroup, "Разделитель", "Separator"},
        {OkButton, "OK", "OK"},
    };
    struct Language {
        const char* code;
        const char* Caption::*caption;
        const char* missingPort;
        const char* powerOn;
        const char* separators[2];
    };
    const Language languages[] = {
        {"ru", &Caption::ru, "Порт COM3 отсутствует, или занят!", "Вкл.", {"Точка", "Запятая"}},
        {"en", &Caption::en, "Port COM3 is missing or in use!", "On", {"Point", "Comma"}},
    };
    ASSERT_FALSE(portOpens(L"\\\\.\\COM3")) << "the message box needs COM3 missing";
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        ProgramDriver program(gProgram, "[setting]\r\nLanguage=" + std::string(language.code) + "\r\nItem=2\r\n");
        ASSERT_TRUE(program.started());
        const auto box = program.waitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, language.missingPort);
        program.answerMessageBox();

        for (const Caption& caption : captions) {
            EXPECT_EQ(program.text(caption.control), caption.*language.caption) << ui::layoutOf(caption.control).name;
        }
        for (int item = 0; item < 2; ++item) EXPECT_EQ(program.radioItemText(item), language.separators[item]);
        EXPECT_FALSE(program.click(PowerButton));
        EXPECT_EQ(program.text(PowerButton), language.powerOn);
    }
}

TEST_F(ProgramTest, BandChannelAndPowerButtonsTune) {
    ProgramDriver program(gProgram, kRussian);
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);

    program.click(Band20Button);
    EXPECT_EQ(program.text(FrequencyDisplay), "14.020000");
    EXPECT_EQ(program.text(ChannelButton1), "14.02");
    EXPECT_FALSE(program.enabled(Band20Button));
    program.click(ChannelButton5);
    EXPECT_EQ(program.text(FrequencyDisplay), "14.180000");
    EXPECT_EQ(clipboardText(), "14.180000");
    EXPECT_FALSE(program.enabled(ChannelButton5));
    program.click(Band80Button);
    program.click(ChannelButton10);
    EXPECT_EQ(program.text(FrequencyDisplay), " 3.800000");
    program.click(Band20Button);
    EXPECT_EQ(program.text(FrequencyDisplay), "14.180000") << "each band keeps its channel";

    program.click(PowerButton);
    EXPECT_EQ(program.text(PowerButton), "Вкл.");
    program.pressEscape(ChannelButton2);
    EXPECT_TRUE(program.waitForText(PowerButton, "Выкл.")) << "Esc presses the power button";
    program.pressEscape(ChannelButton2, true);
    Sleep(300);
    EXPECT_EQ(program.text(PowerButton), "Выкл.") << "Shift+Esc does not";

    program.requestClose();
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(program.settingsBytes(), "[setting]\r\nLanguage=ru\r\nsB40=33\r\nsB80=26\r\nsB20=53\r\nItem=0\r\niP=14\r\n"
                                       "Label=F\r\nItem1=0\r\nItem2=0\r\n");
}

TEST_F(ProgramTest, TabWalksTheControlsAndFocusNeverStaysOnAHiddenOne) {
    ProgramDriver program(gProgram, kRussian);
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);
    const auto focusBecomes = [&](ui::ControlId id) {
        for (int i = 0; i < 100 && program.focus() != program.control(id); ++i) Sleep(20);
        return program.focus() == program.control(id);
    };
    EXPECT_TRUE(focusBecomes(ChannelButton2)) << "the first enabled control takes the focus";
    program.pressTab();
    EXPECT_TRUE(focusBecomes(ChannelButton3));

    program.click(ChannelButton3);  // the pressed channel button greys out
    EXPECT_NE(program.focus(), program.control(ChannelButton3));
    EXPECT_TRUE(IsWindowEnabled(program.focus()));
}

TEST_F(ProgramTest, SetupChangesLabelCrystalAndSeparatorAtOk) {
    ProgramDriver program(gProgram, kRussian);
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);

    program.doubleClick(FrequencyDisplay, 20, 10);
    EXPECT_FALSE(program.visible(SetupPanel)) << "the display is not the panel's free background";
    program.doubleClick(FrequencyPanel, 6, 60);
    EXPECT_TRUE(program.visible(SetupPanel));
    for (auto id : {FrequencyDisplay, CentreFrequencyLabel, MegahertzLabel, PowerLabel, PowerButton, SetupButton}) EXPECT_FALSE(program.visible(id));
    EXPECT_EQ(program.text(PowerLabelEdit), "F");

    program.setText(PowerLabelEdit, "Антенна1");
    program.selectIndex(CrystalBox, 1, false);
    program.clickRadioItem(1);
    EXPECT_EQ(program.text(FrequencyDisplay), " 7.000000") << "nothing changes before OK";
    program.click(OkButton);

    EXPECT_FALSE(program.visible(SetupPanel));
    for (auto id : {FrequencyDisplay, CentreFrequencyLabel, MegahertzLabel, PowerLabel, PowerButton, SetupButton}) EXPECT_TRUE(program.visible(id));
    EXPECT_EQ(program.text(PowerLabel), "Антенн");
    EXPECT_EQ(program.text(FrequencyDisplay), " 7,000000");
    EXPECT_EQ(clipboardText(), " 7,000000");

    program.requestClose();
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(program.settingsBytes(), "[setting]\r\nLanguage=ru\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=0\r\niP=7\r\n"
                                       "Label=\xC0\xED\xF2\xE5\xED\xED\r\nItem1=1\r\nItem2=1\r\n");
}

// A choice from the list opens at once; a typed name only once the user
// presses Enter, so no keystroke is lost to a message box.
TEST_F(ProgramTest, PortBoxOpensAChoiceAtOnceAndATypedNameOnEnter) {
    ProgramDriver program(gProgram, kRussian);
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);
    program.click(SetupButton);

    const auto typeThenEnter = [&](std::string_view text) {
        program.setText(PortBox, "");
        for (wchar_t c : win32::widen(text)) {
            EXPECT_FALSE(program.typeCharacter(PortBox, c)) << "no box while typing";
        }
        EXPECT_EQ(program.text(PortBox), text) << "every key kept";
        program.pressEnterIn(PortBox);
        return program.waitForMessageBox(2000);
    };
    const auto missing = typeThenEnter("X");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text, "Порт X отсутствует, или занят!");
    EXPECT_EQ(missing->caption, "tovirel");
    EXPECT_FALSE(missing->stopIcon);
    program.answerMessageBox();
    EXPECT_FALSE(program.waitForMessageBox(500)) << "one attempt, one box";
    EXPECT_EQ(program.text(PortLabel), "Порт ?!!!");
    EXPECT_TRUE(program.visible(PortNotOpenLabel));

    EXPECT_FALSE(program.selectIndex(PortBox, 11, true)) << "COM12 is there";
    EXPECT_TRUE(program.waitForText(PortLabel, "Порт"));
    EXPECT_FALSE(program.visible(PortNotOpenLabel));

    const auto path = typeThenEnter("..\\");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text, "Порт ..\\ отсутствует, или занят!");
    program.answerMessageBox();

    EXPECT_FALSE(typeThenEnter("COM12:")) << "a typed port that opens says nothing";
    EXPECT_EQ(program.text(PortBox), "COM12:");
    EXPECT_TRUE(program.waitForText(PortLabel, "Порт"));
    EXPECT_FALSE(program.visible(PortNotOpenLabel));
}

TEST_F(ProgramTest, StoredSettingsComeBackAndTheFileKeepsTheRest) {
    const std::string stored = "; my radio\r\n[setting]\r\nsB20=$35\r\niP=14\r\nItem=11\r\nLabel=\xD0\xE0\xE4\xE8\xEE\r\n"
                               "Item1=1\r\nItem2=1\r\n";
    ProgramDriver program(gProgram, stored);
    ASSERT_TRUE(program.started());

    EXPECT_EQ(program.text(FrequencyDisplay), "14,180000");
    EXPECT_EQ(program.text(PowerLabel), "Радио");
    EXPECT_EQ(program.text(PortBox), "COM12");
    EXPECT_FALSE(program.visible(PortNotOpenLabel));
    EXPECT_FALSE(program.enabled(ChannelButton5));

    program.requestClose();
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(program.settingsBytes(), "; my radio\r\n[setting]\r\nsB20=53\r\niP=14\r\nItem=11\r\n"
                                       "Label=\xD0\xE0\xE4\xE8\xEE\r\nItem1=1\r\nItem2=1\r\nsB40=33\r\nsB80=17\r\n");
}

TEST_F(ProgramTest, AnUnwritableSettingsFileIsReportedAfterTheWindowCloses) {
    // English, the language the box is asserted in, whatever Wine's is.
    ProgramDriver program(gProgram, "[setting]\r\nLanguage=en\r\nLabel=mine\r\n");
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);
    fs::permissions(program.settingsPath(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    program.requestClose();
    const auto box = program.waitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Unable to write to " + win32::narrow(program.settingsPath().wstring()) + ".");
    EXPECT_TRUE(box->stopIcon);
    EXPECT_FALSE(IsWindowVisible(program.form())) << "the window has gone first";
    program.answerMessageBox();
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(program.settingsBytes(), "[setting]\r\nLanguage=en\r\nLabel=mine\r\n");
}

TEST_F(ProgramTest, StartedMaximizedItStaysMaximized) {
    ProgramDriver program(gProgram, kRussian, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);
    EXPECT_TRUE(program.waitForText(FrequencyDisplay, " 7.000000"));
    EXPECT_TRUE(IsZoomed(program.form()));

    // Restored, it stands where the show handler placed it.
    SendMessageW(program.form(), WM_SYSCOMMAND, SC_RESTORE, 0);
    RECT frame;
    GetWindowRect(program.form(), &frame);
    EXPECT_EQ(frame.left, 122);
    EXPECT_EQ(frame.top, 103);
}

TEST_F(ProgramTest, StartedMinimizedItWaitsForTheUserToRestoreIt) {
    ProgramDriver program(gProgram, "[setting]\r\niP=3\r\nItem=11\r\n", SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(program.started());
    Sleep(500);
    EXPECT_TRUE(IsIconic(program.form()));
    EXPECT_EQ(program.text(FrequencyDisplay), "") << "not shown yet: nothing loaded";
    EXPECT_EQ(program.text(ChannelButton1), "1");

    PostMessageW(program.form(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(program.waitForText(FrequencyDisplay, " 3.440000"));
    EXPECT_FALSE(IsIconic(program.form()));
}

TEST_F(ProgramTest, ClosedWithoutEverBeingShownItKeepsTheStoredSettings) {
    const std::string stored = "[setting]\r\nsB40=37\r\niP=14\r\n";
    ProgramDriver program(gProgram, stored, SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(program.started());
    program.requestClose();
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(program.settingsBytes(), stored);
}

TEST_F(ProgramTest, StartedHiddenItShowsAnyway) {
    ProgramDriver program(gProgram, "[setting]\r\niP=3\r\nItem=11\r\n", SW_HIDE);
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(IsWindowVisible(program.form()));
    EXPECT_FALSE(IsIconic(program.form()));
    EXPECT_TRUE(program.waitForText(FrequencyDisplay, " 3.440000"));
    EXPECT_FALSE(program.visible(PortNotOpenLabel)) << "COM12 opened";
    RECT frame;
    GetWindowRect(program.form(), &frame);
    EXPECT_EQ(frame.left, 122);
    EXPECT_EQ(frame.top, 103);
}

const std::string k20mFile =
    "[setting]\r\nLanguage=ru\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=0\r\niP=14\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n";
const std::string k80mFile =
    "[setting]\r\nLanguage=ru\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=0\r\niP=3\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n";

// Windows ends the process once the session has ended, so the choices are
// saved then; the close that may follow does not save them again.
TEST_F(ProgramTest, TheEndOfTheSessionSavesOnce) {
    struct Case {
        const char* name;
        bool ending;
        DWORD how;
        std::string fileAtSessionEnd;
        std::string fileAtClose;
    };
    const Case cases[] = {
        {"log-off", true, ENDSESSION_LOGOFF, k20mFile, k20mFile},
        {"shutdown", true, 0, k20mFile, k20mFile},
        {"log-off cancelled", false, ENDSESSION_LOGOFF, kRussian, k80mFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDriver program(gProgram, kRussian);
        ASSERT_TRUE(program.started());
        expectStartUpPortMessage(program, com1Opens);
        program.click(Band20Button);

        EXPECT_EQ(program.sendTo(MainForm, WM_QUERYENDSESSION, 0, c.how), TRUE);
        EXPECT_FALSE(program.endSession(c.ending, c.how));
        EXPECT_EQ(program.settingsBytes(), c.fileAtSessionEnd);

        program.click(Band80Button);
        program.requestClose();
        EXPECT_EQ(program.waitForExit(), 0u);
        EXPECT_EQ(program.settingsBytes(), c.fileAtClose);
    }
}

// A box at the session's end would hold the log-off: the choices are saved
// and nothing more is shown, neither a box that waits behind the one on
// show nor a save that failed.
TEST_F(ProgramTest, TheSessionsEndShowsNoBoxAndIsNotHeld) {
    struct Case {
        const char* name;
        std::string settings;
        // The start-up box on show, with the service's box waiting behind it.
        bool boxOnShow;
        bool fileWritable;
        std::string fileAtSessionEnd;
    };
    // English, the language the boxes are asserted in, whatever Wine's is.
    const Case cases[] = {
        {"a box waiting", "[setting]\r\nLanguage=en\r\nPort=COM99\r\nRigctl=x\r\n", true, true,
         "[setting]\r\nLanguage=en\r\nPort=COM99\r\nRigctl=x\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=-1\r\n"
         "iP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"},
        {"an unwritable settings file", "[setting]\r\nLanguage=en\r\nItem=11\r\nLabel=mine\r\n", false, false,
         "[setting]\r\nLanguage=en\r\nItem=11\r\nLabel=mine\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDriver program(gProgram, c.settings);
        ASSERT_TRUE(program.started());
        if (c.boxOnShow) {
            const auto box = program.waitForMessageBox();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text, "Port COM99 is missing or in use!");
        } else {
            ASSERT_TRUE(program.waitForText(PortLabel, "Port"));
        }
        if (!c.fileWritable) {
            fs::permissions(program.settingsPath(),
                            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }

        EXPECT_FALSE(program.endSession(true, ENDSESSION_LOGOFF)) << "answered at once, with no box";
        EXPECT_EQ(program.settingsBytes(), c.fileAtSessionEnd);
        if (c.boxOnShow) program.answerMessageBox();
        EXPECT_FALSE(program.waitForMessageBox(1000)) << "no box shows after the session's end";

        program.requestClose();
        EXPECT_EQ(program.waitForExit(), 0u) << "no box holds the program";
        EXPECT_EQ(program.settingsBytes(), c.fileAtSessionEnd);
    }
}

TEST_F(ProgramTest, OnlyTheWindowItselfCloses) {
    ProgramDriver program(gProgram, kRussian);
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);
    for (auto id : {BandPanel, FrequencyPanel, ChannelFrame, SetupPanel, SeparatorGroup}) {
        SCOPED_TRACE(ui::layoutOf(id).name);
        program.sendTo(id, WM_CLOSE);
        ASSERT_TRUE(IsWindow(program.control(id)));
        ASSERT_TRUE(IsWindowVisible(program.form()));
    }
    program.click(Band20Button);
    EXPECT_EQ(program.text(FrequencyDisplay), "14.020000");

    program.requestClose();
    EXPECT_EQ(program.waitForExit(), 0u);
    EXPECT_EQ(program.settingsBytes(), k20mFile);
}

// Enter clicks the focused push button once; elsewhere it clicks nothing,
// for the window has no default button.
TEST_F(ProgramTest, EnterClicksTheFocusedButton) {
    struct Case {
        ui::ControlId focused;
        bool inSetup;
        std::string display;
        std::string_view powerCaption;
        bool setupShown;
    };
    const Case cases[] = {
        {ChannelButton5, false, " 7.160000", "Выкл.", false},
        {Band80Button, false, " 3.440000", "Выкл.", false},
        {PowerButton, false, " 7.000000", "Вкл.", false},
        {SetupButton, false, " 7.000000", "Выкл.", true},
        {FrequencyDisplay, false, " 7.000000", "Выкл.", false},
        {OkButton, true, " 7.000000", "Выкл.", false},
        {PowerLabelEdit, true, " 7.000000", "Выкл.", true},
        {PortBox, true, " 7.000000", "Выкл.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ui::layoutOf(c.focused).name);
        // The port opens: no message box takes the focus at start.
        ProgramDriver program(gProgram, "[setting]\r\nLanguage=ru\r\nItem=11\r\n");
        ASSERT_TRUE(program.started());
        if (c.inSetup) program.click(SetupButton);
        ASSERT_TRUE(program.focusOn(c.focused));

        const HWND focused = program.focus();
        program.pressEnter();
        // Tab after it: once the focus has moved on, Enter has been handled.
        program.pressTab();
        for (int i = 0; i < 500 && program.focus() == focused; ++i) Sleep(20);

        EXPECT_TRUE(program.waitForText(FrequencyDisplay, c.display));
        EXPECT_EQ(program.text(PowerButton), c.powerCaption);
        EXPECT_EQ(program.visible(SetupPanel), c.setupShown);
    }
}

TEST_F(ProgramTest, EveryControlStandsWhereTheLayoutPutsIt) {
    // The layout's captions in the language the program speaks.
    const PinnedLanguage russian{i18n::Language::ru};
    ProgramDriver program(gProgram, kRussian);
    ASSERT_TRUE(program.started());
    expectStartUpPortMessage(program, com1Opens);
    for (const ui::ControlLayout& entry : ui::mainWindowLayout()) {
        if (entry.id == MainForm) continue;
        SCOPED_TRACE(entry.name);
        const HWND control = program.control(entry.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), program.control(entry.parent));
        RECT bounds;
        GetWindowRect(control, &bounds);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
        EXPECT_EQ(bounds.left, entry.bounds.left);
        EXPECT_EQ(bounds.top, entry.bounds.top);
        if (entry.kind != ui::ControlKind::Label) {
            EXPECT_EQ(bounds.right - bounds.left, entry.bounds.width);
        }
        const bool list = entry.kind == ui::ControlKind::PickList || entry.kind == ui::ControlKind::EditableList;
        if (!list) {
            EXPECT_EQ(bounds.bottom - bounds.top, entry.bounds.height);
        }
        if (entry.kind == ui::ControlKind::Label || entry.id == SetupButton || entry.id == OkButton || entry.id == PowerButton) {
            EXPECT_EQ(program.text(entry.id), entry.caption);
        }
        const bool shownAtStart = entry.id == PortNotOpenLabel ? !com1Opens : entry.id != SetupPanel;
        EXPECT_EQ(program.visible(entry.id), shownAtStart);
    }

    // Tab walks the controls in their order; disabled ones are passed over.
    std::vector<HWND> expected;
    for (auto id : {ChannelButton2, ChannelButton3, ChannelButton4, ChannelButton5, ChannelButton6, ChannelButton7, ChannelButton8, ChannelButton9, Band20Button, Band80Button,
                    ChannelButton10, FrequencyDisplay, PowerButton, SetupButton}) {
        expected.push_back(program.control(id));
    }
    std::vector<HWND> walked;
    HWND at = GetNextDlgTabItem(program.form(), nullptr, FALSE);
    for (std::size_t i = 0; i < expected.size() && at != nullptr; ++i) {
        walked.push_back(at);
        at = GetNextDlgTabItem(program.form(), at, FALSE);
    }
    EXPECT_EQ(walked, expected);
}


// A client of the program's frequency service, or a program that holds
// the service's port.
class ServiceSocket {
public:
    ServiceSocket() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    }
    ~ServiceSocket() {
        closesocket(socket_);
        WSACleanup();
    }
    ServiceSocket(const ServiceSocket&) = delete;
    ServiceSocket& operator=(const ServiceSocket&) = delete;

    // Holds a free loopback port; its number.
    int listenOnAFreePort() {
        sockaddr_in address = loopback(0);
        int length = sizeof address;
        bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        listen(socket_, 1);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    bool connectOnce(int port) {
        sockaddr_in address = loopback(port);
        return connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    // The program listens once its window has loaded its settings.
    bool connectTo(int port) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            sockaddr_in address = loopback(port);
            if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
            closesocket(socket_);
            socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            Sleep(100);
        }
        return false;
    }

    std::string ask(std::string_view line) {
        const DWORD timeoutMs = 10000;
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
        send(socket_, line.data(), static_cast<int>(line.size()), 0);
        std::string answer;
        char buffer[4096];
        while (!answer.ends_with('\n')) {
            const int received = recv(socket_, buffer, sizeof buffer, 0);
            if (received <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(received));
        }
        return answer;
    }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    SOCKET socket_ = INVALID_SOCKET;
};

int freeLoopbackPort() {
    ServiceSocket probe;
    return probe.listenOnAFreePort();
}

std::string settingsWithService(const std::string& rigctl) {
    return "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=11\r\niP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\nRigctl=" +
           rigctl + "\r\n";
}

TEST_F(ProgramTest, ANetworkTuneShowsInTheWindowAndLeavesTheClipboardAlone) {
    const int port = freeLoopbackPort();
    const std::string stored = settingsWithService(std::to_string(port));
    ProgramDriver program(gProgram, stored);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForText(FrequencyDisplay, " 7.000000"));
    ASSERT_EQ(clipboardText(), " 7.000000");

    ServiceSocket client;
    ASSERT_TRUE(client.connectTo(port));
    EXPECT_EQ(client.ask("F 7074000.000000\n"), "RPRT 0\n");
    EXPECT_TRUE(program.waitForText(FrequencyDisplay, " 7.080000"));
    EXPECT_FALSE(program.enabled(ChannelButton3)) << "7.08 is the channel on show";
    EXPECT_TRUE(program.enabled(ChannelButton1));
    EXPECT_EQ(clipboardText(), " 7.000000") << "the user's clipboard is theirs";

    // The window's own click still copies, and the service sees it.
    EXPECT_FALSE(program.click(ChannelButton5));
    EXPECT_EQ(program.text(FrequencyDisplay), " 7.160000");
    EXPECT_EQ(clipboardText(), " 7.160000");
    EXPECT_EQ(client.ask("f\n"), "7160000\n");

    program.requestClose();
    EXPECT_EQ(program.waitForExit(), 0u);
    const auto saved = program.settingsBytes();
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\r\nRigctl=" + std::to_string(port) + "\r\n"), std::string::npos) << *saved;
    EXPECT_NE(saved->find("\r\nsB40=37\r\n"), std::string::npos) << *saved;
}

TEST_F(ProgramTest, APortInUseIsToldOnceAndTheWindowWorksOn) {
    ServiceSocket holder;
    const int port = holder.listenOnAFreePort();
    ProgramDriver program(gProgram, settingsWithService(std::to_string(port)) + "Language=en\r\n");
    ASSERT_TRUE(program.started());

    const auto box = program.waitForMessageBox();
    ASSERT_TRUE(box);
    const std::string opening = "The frequency service could not start on 127.0.0.1:" + std::to_string(port) + ": ";
    EXPECT_EQ(box->text.rfind(opening, 0), 0u) << box->text;
    EXPECT_TRUE(box->text.ends_with(". Tovirel works on without it.")) << box->text;
    EXPECT_EQ(box->text.find("error ", opening.size()), std::string::npos) << "a reason, not a number";
    EXPECT_FALSE(box->stopIcon);
    program.answerMessageBox();

    EXPECT_FALSE(program.waitForMessageBox(1000)) << "no second message";
    EXPECT_FALSE(program.click(ChannelButton5)) << "no second message";
    EXPECT_EQ(program.text(FrequencyDisplay), " 7.160000");
}

TEST_F(ProgramTest, AServiceSettingNotUnderstoodIsToldAndTheServiceStaysOff) {
    // Each value holds a free port that a careless reading would listen on.
    const std::string port = std::to_string(freeLoopbackPort());
    const std::string expected =
        ": expected a port number (4532) or an address and port (192.168.1.10:4532, [::1]:4532, localhost:4532)";
    const std::pair<std::string, std::string> cases[] = {
        // (what follows "Rigctl=", what the box says)
        {port + "x", "Rigctl=" + port + "x" + expected},
        {"::1:" + port, "Rigctl=::1:" + port + expected},
        {"1" + port + "0", "Rigctl=1" + port + "0" + expected},
        {port + "\r\nRigctlAllow=192.168.1.7/24",
         "RigctlAllow=192.168.1.7/24: \"192.168.1.7/24\" names a range by an address inside it; a range is written "
         "from its first address: 192.168.1.0/24"},
    };
    for (const auto& [value, told] : cases) {
        SCOPED_TRACE(value);
        ProgramDriver program(gProgram, settingsWithService(value) + "Language=en\r\n");
        ASSERT_TRUE(program.started());
        const auto box = program.waitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, "Frequency service (rigctld) is off: " + told);
        program.answerMessageBox();
        EXPECT_TRUE(program.waitForText(FrequencyDisplay, " 7.000000"));
        ServiceSocket client;
        EXPECT_FALSE(client.connectOnce(std::stoi(port))) << "nothing listens";
    }
}

// As serve and the Linux window say it, once; with an allow-list, nothing.
TEST_F(ProgramTest, AServiceOpenToAnyoneIsWarnedOfOnceInABox) {
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "with an allow-list" : "without one");
        const int port = freeLoopbackPort();
        const std::string place = "0.0.0.0:" + std::to_string(port);
        const std::string allow = listed ? "\r\nRigctlAllow=192.168.1.0/24" : "";
        ProgramDriver program(gProgram, settingsWithService(place + allow) + "Language=en\r\n");
        ASSERT_TRUE(program.started());
        ServiceSocket client;
        ASSERT_TRUE(client.connectTo(port));
        EXPECT_EQ(client.ask("f\n"), "7000000\n");
        const auto box = program.waitForMessageBox(listed ? 500 : 10000);
        if (listed) {
            EXPECT_FALSE(box) << "the list names who may use it";
            continue;
        }
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text.rfind("Warning: anyone who reaches " + place + " can tune the synthesizer", 0), 0u)
            << box->text;
        EXPECT_NE(box->text.find("RigctlAllow="), std::string::npos) << box->text;
        EXPECT_FALSE(box->stopIcon);
        program.answerMessageBox();
        EXPECT_FALSE(program.waitForMessageBox(1000)) << "told once";
        EXPECT_FALSE(program.click(ChannelButton5)) << "told once";
    }
}

TEST_F(ProgramTest, StartedMinimizedTheServiceWaitsForTheSettings) {
    const int port = freeLoopbackPort();
    ProgramDriver program(gProgram, settingsWithService(std::to_string(port)), SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(program.started());
    PostMessageW(program.form(), WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(program.waitForText(FrequencyDisplay, " 7.000000"));

    ServiceSocket client;
    ASSERT_TRUE(client.connectTo(port));
    EXPECT_EQ(client.ask("f\n"), "7000000\n");
}

// Up to ten seconds for the window in front to be the one asked for.
template <typename Predicate>
bool waitUntilInFront(Predicate wanted) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (wanted(GetForegroundWindow())) return true;
        Sleep(20);
    }
    return false;
}

bool waitForForeground(const ProgramDriver& program) {
    return waitUntilInFront([&](HWND front) {
        DWORD owner = 0;
        GetWindowThreadProcessId(front, &owner);
        return owner == program.processId();
    });
}

bool waitForForeground(HWND window) {
    return waitUntilInFront([&](HWND front) { return front == window; });
}

BOOL CALLBACK countForms(HWND window, LPARAM count) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wstring_view(className) == L"TForm1" && IsWindowVisible(window)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int formsOnShow() {
    int count = 0;
    EnumWindows(countForms, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(ProgramTest, ASecondStartWithTheSameSettingsBringsTheFirstForwardAndEnds) {
    struct Case {
        const char* name;
        int firstShown;
    };
    const Case cases[] = {
        {"shown", SW_SHOWNORMAL},
        {"minimized", SW_SHOWMINNOACTIVE},
    };
    const std::string settings = "[setting]\r\niP=3\r\nItem=11\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDriver first(gProgram, settings, c.firstShown);
        ASSERT_TRUE(first.started());

        // A portable copy in another folder runs beside it, in front.
        ProgramDriver beside(gProgram, settings);
        ASSERT_TRUE(beside.started());
        ASSERT_TRUE(beside.waitForText(FrequencyDisplay, " 3.440000"));
        SetForegroundWindow(beside.form());
        ASSERT_TRUE(waitForForeground(beside));
        EXPECT_EQ(formsOnShow(), 2);

        const auto before = first.settingsBytes();
        EXPECT_EQ(first.startAgain(), 0u);
        EXPECT_TRUE(waitForForeground(first)) << "the first came to the front";
        EXPECT_FALSE(IsIconic(first.form()));
        EXPECT_TRUE(first.waitForText(FrequencyDisplay, " 3.440000"));
        EXPECT_EQ(formsOnShow(), 2) << "no third window";
        EXPECT_EQ(first.settingsBytes(), before);
        EXPECT_FALSE(first.waitForMessageBox(0)) << "no message from either start";
    }
}

// The window waits for its box, which is what the user must answer: a
// second start brings the box forward, not the window it keeps disabled.
TEST_F(ProgramTest, ASecondStartWhileABoxIsUpBringsTheBoxForward) {
    ProgramDriver first(gProgram, "[setting]\r\nLanguage=ru\r\nPort=COM99\r\n");
    ASSERT_TRUE(first.started());
    const auto box = first.waitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Порт COM99 отсутствует, или занят!");
    ProgramDriver beside(gProgram, "[setting]\r\niP=3\r\nItem=11\r\n");
    ASSERT_TRUE(beside.started());
    ASSERT_TRUE(beside.waitForText(FrequencyDisplay, " 3.440000"));
    SetForegroundWindow(beside.form());
    ASSERT_TRUE(waitForForeground(beside));

    EXPECT_EQ(first.startAgain(), 0u);
    EXPECT_TRUE(waitForForeground(first.messageBox())) << "the box came to the front";
    EXPECT_EQ(GetWindow(first.messageBox(), GW_OWNER), first.form());
    EXPECT_FALSE(IsWindowEnabled(first.form())) << "the window still waits for the box";
    first.answerMessageBox();
    EXPECT_TRUE(IsWindowEnabled(first.form()));
    EXPECT_EQ(formsOnShow(), 2) << "no third window";
}

}  // namespace
}  // namespace tovirel::testing_support

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_tests [gtest flags] path/to/tovirel.exe\n");
        return 2;
    }
    std::string path = argv[1];
    // A path from the build machine reaches Wine's view of it through Z:.
    if (!path.empty() && path.front() == '/') {
        for (char& c : path) c = c == '/' ? '\\' : c;
        path = "Z:" + path;
    }
    tovirel::testing_support::gProgram = path;
    return RUN_ALL_TESTS();
}
