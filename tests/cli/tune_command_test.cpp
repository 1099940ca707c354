#include "cli/tune_command.h"

#include "settings/ini_document.h"
#include "tests/support/command_test.h"

namespace tovirel::cli {
namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// The bits a recorded word put on DTR at each clock.
std::string wordsOn(const std::vector<std::string>& log) {
    std::string words;
    bool dtr = false;
    for (const std::string& event : log) {
        if (event == "DTR+" || event == "DTR-") dtr = event == "DTR+";
        if (event == "BRK+") words += dtr ? '1' : '0';
        if (event == "RTS-") words += ' ';
    }
    return words;
}

class TuneCommandTest : public testing_support::CommandTest {
protected:
    int run(const Args& args) {
        return runTuneCommand(args, settingsPath.string(), out, err, {port});
    }

};

TEST_F(TuneCommandTest, TunesTheChannelWithTheSavedCrystalAndPowerOnAndKeepsBandAndChannel) {
    struct Case {
        const char* crystalItem;
        const char* separatorItem;
        const char* word;
        const char* shown;
    };
    const Case cases[] = {
        {"0", "0", "000001100110100011001001", "7.160000"},
        {"1", "1", "000001100110100011001011", "7,160000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crystalItem);
        log.clear();
        out.str("");
        writeSettings(std::string("; mine\n[setting]\niP=14\nsB40=33\nsB20=50\nItem1=") + c.crystalItem +
                      "\nItem2=" + c.separatorItem + "\nLabel=R1\n[other]\nkeep=1\n");
        EXPECT_EQ(run({"7.16", "--port", "/dev/ttyUSB0"}), kTuneSent) << err.str();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "open /dev/ttyUSB0");
        EXPECT_EQ(wordsOn(log), std::string(c.word) + " ") << "one word, power on";
        EXPECT_EQ(out.str(), std::string(c.shown) + " МГц: порт /dev/ttyUSB0, слово " + c.word + "\n");
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(saved("iP"), "7");
        EXPECT_EQ(saved("sB40"), "37");
        EXPECT_EQ(saved("sB20"), "50");
        EXPECT_EQ(saved("Label"), "R1");
        EXPECT_EQ(saved("Item1"), c.crystalItem);
        EXPECT_EQ(IniDocument::parse(settingsText()).value("other", "keep"), "1");
        EXPECT_EQ(settingsText().rfind("; mine", 0), 0u) << settingsText();
    }
}

TEST_F(TuneCommandTest, AnyFrequencyInAChannelsSegmentTunesThatChannelAndSaysWhichItChose) {
    struct Case {
        const char* frequency;
        const char* word;
        const char* band;
        const char* channelKey;
        const char* channelCode;
        const char* printed;
    };
    const Case cases[] = {
        {"7.074", "000001000110100011001001", "7", "sB40", "35",
         "7.074 МГц → канал 7.080000 МГц: порт /dev/ttyUSB0, слово 000001000110100011001001\n"},
        {"7,17", "000001100110100011001001", "7", "sB40", "37",
         "7.17 МГц → канал 7.160000 МГц: порт /dev/ttyUSB0, слово 000001100110100011001001\n"},
        {"6.98", "000001111010100011001001", "7", "sB40", "33",
         "6.98 МГц → канал 7.000000 МГц: порт /dev/ttyUSB0, слово 000001111010100011001001\n"},
        {"14.399999", "000111100110100010101001", "14", "sB20", "58",
         "14.399999 МГц → канал 14.380000 МГц: порт /dev/ttyUSB0, слово 000111100110100010101001\n"},
        {"3.42", "000000011010100011101001", "3", "sB80", "17",
         "3.42 МГц → канал 3.440000 МГц: порт /dev/ttyUSB0, слово 000000011010100011101001\n"},
        {"7.0800004", "000001000110100011001001", "7", "sB40", "35",
         "7.080000 МГц: порт /dev/ttyUSB0, слово 000001000110100011001001\n"},
        {"3.8", "000000111110100011101001", "3", "sB80", "26",
         "3.800000 МГц: порт /dev/ttyUSB0, слово 000000111110100011101001\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        log.clear();
        out.str("");
        writeSettings("[setting]\niP=14\n");
        EXPECT_EQ(run({c.frequency, "--port", "/dev/ttyUSB0"}), kTuneSent) << err.str();
        EXPECT_EQ(wordsOn(log), std::string(c.word) + " ");
        EXPECT_EQ(out.str(), c.printed);
        EXPECT_EQ(saved("iP"), c.band);
        EXPECT_EQ(saved(c.channelKey), c.channelCode);
    }
    EXPECT_EQ(err.str(), "");
}

// The Nth port present may be the kernel's console or a Pi's Bluetooth:
// without a path of its own, no port is guessed.
TEST_F(TuneCommandTest, WithoutAPortNamedOrSavedByPathNoneIsOpened) {
    const char* files[] = {
        "[setting]\niP=3\n",
        "[setting]\nItem=0\n",
        "[setting]\nItem=1\nPort=\n",
        "[setting]\r\nItem=2\r\nPort=COM3\r\n",
        "[setting]\nPort=com15:\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        err.str("");
        writeSettings(file);
        EXPECT_EQ(run({"14.02"}), kTunePortNotOpened);
        EXPECT_EQ(err.str(), "Порт не выбран: укажите --port ПУТЬ, выберите порт в окне (Setup) или задайте его "
                             "командой tovirel port ПУТЬ.\n");
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(settingsText(), file);
    }
}

TEST_F(TuneCommandTest, TheSavedPortPathIsOpenedAndTheWindowsProgramsItemLeftAsItWas) {
    writeSettings("[setting]\nItem=4\nPort=/dev/ttyACM3\n");
    EXPECT_EQ(run({"14.02"}), kTuneSent) << err.str();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "open /dev/ttyACM3");
    EXPECT_EQ(saved("Port"), "/dev/ttyACM3");
    EXPECT_EQ(saved("Item"), "4");
}

TEST_F(TuneCommandTest, EveryFrequencyPrintedTakesTheSavedSeparator) {
    struct Case {
        const char* separatorItem;
        const char* frequency;
        int status;
        const char* printed;  // on standard output, else on standard error
    };
    const Case cases[] = {
        {"1", "7.074", kTuneSent, "7,074 МГц → канал 7,080000 МГц: порт /dev/ttyUSB0, слово 000001000110100011001001\n"},
        {"0", "7,074", kTuneSent, "7.074 МГц → канал 7.080000 МГц: порт /dev/ttyUSB0, слово 000001000110100011001001\n"},
        {"1", "9.99", kTuneNoSuchChannel,
         "9,99: такого канала нет. Частота в МГц выбирает канал, в полосе которого лежит: от 20 кГц ниже середины "
         "канала до 20 кГц выше, не включая. Полосы: 3,42…3,82, 6,98…7,38, 14,00…14,40.\n"},
        {"1", "7074000", kTuneBadCommandLine, "7074000: частота задаётся в МГц; может быть, 7,074?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        out.str("");
        err.str("");
        writeSettings(std::string("[setting]\nItem2=") + c.separatorItem + "\n");
        EXPECT_EQ(run({c.frequency, "--port", "/dev/ttyUSB0"}), c.status);
        EXPECT_EQ(c.status == kTuneSent ? out.str() : err.str(), c.printed);
    }
}

TEST_F(TuneCommandTest, FailuresSayWhyOnStandardErrorLeaveTheSettingsAndExitWithTheirOwnStatus) {
    struct Case {
        const char* name;
        Args args;
        PortOpening::Result result;
        const char* portMessage;
        LineProblem lineProblem;
        int status;
        const char* errorText;
        bool opensPort;
    };
    using enum PortOpening::Result;
    const char* usage = "Использование: tovirel tune ЧАСТОТА [--port ПУТЬ]\n";
    const Case cases[] = {
        {"no frequency", {}, Ready, "", {}, kTuneBadCommandLine, usage, false},
        {"port without path", {"7.16", "--port"}, Ready, "", {}, kTuneBadCommandLine, usage, false},
        {"two frequencies", {"7.16", "7.20"}, Ready, "", {}, kTuneBadCommandLine, usage, false},
        {"unknown option", {"--fast", "7.16"}, Ready, "", {}, kTuneBadCommandLine, usage, false},
        {"no such channel",
         {"9.99", "--port", "/dev/ttyUSB0"},
         Ready,
         "",
         {},
         kTuneNoSuchChannel,
         "9.99: такого канала нет. Частота в МГц выбирает канал, в полосе которого лежит: от 20 кГц ниже"
         " середины канала до 20 кГц выше, не включая. Полосы: 3.42…3.82, 6.98…7.38, 14.00…14.40.\n",
         false},
        {"just past a band's last segment",
         {"7.38", "--port", "/dev/ttyUSB0"},
         Ready,
         "",
         {},
         kTuneNoSuchChannel,
         "7.38: такого канала нет. Частота в МГц выбирает канал, в полосе которого лежит: от 20 кГц ниже"
         " середины канала до 20 кГц выше, не включая. Полосы: 3.42…3.82, 6.98…7.38, 14.00…14.40.\n",
         false},
        {"no number", {"abc", "--port", "/dev/ttyUSB0"}, Ready, "", {}, kTuneBadCommandLine,
         "«abc» - не частота в МГц (например 7.074 или 7,074).\nИспользование: tovirel tune ЧАСТОТА [--port ПУТЬ]\n",
         false},
        {"no frequency at all", {"7.1e1", "--port", "/dev/ttyUSB0"}, Ready, "", {}, kTuneBadCommandLine,
         "«7.1e1» - не частота в МГц (например 7.074 или 7,074).\nИспользование: tovirel tune ЧАСТОТА [--port ПУТЬ]\n",
         false},
        {"hertz, as a logger shows them", {"7074000", "--port", "/dev/ttyUSB0"}, Ready, "", {}, kTuneBadCommandLine,
         "7074000: частота задаётся в МГц; может быть, 7.074?\n", false},
        {"kilohertz", {"14074,5"}, Ready, "", {}, kTuneBadCommandLine,
         "14074,5: частота задаётся в МГц; может быть, 14.0745?\n", false},
        {"hertz outside every segment", {"9990000"}, Ready, "", {}, kTuneBadCommandLine,
         "«9990000» - не частота в МГц (например 7.074 или 7,074).\nИспользование: tovirel tune ЧАСТОТА [--port ПУТЬ]\n",
         false},
        {"missing or busy port",
         {"7.16", "--port=/dev/ttyUSB9"},
         NotOpened,
         "",
         {},
         kTunePortNotOpened,
         "Порт /dev/ttyUSB9 отсутствует, или занят!\n",
         true},
        {"permission",
         {"7.16", "--port", "/dev/ttyUSB0"},
         NotOpened,
         "no access",
         {},
         kTunePortNotOpened,
         "no access\n",
         true},
        {"setup refused",
         {"7.16", "--port", "/dev/ttyUSB0"},
         NotConfigured,
         "tcsetattr failed",
         {},
         kTunePortNotConfigured,
         "tcsetattr failed\n",
         true},
        {"break refused",
         {"7.16", "--port", "/dev/ttyUSB0"},
         Ready,
         "",
         {LineProblem::Kind::BreakRefused, "cannot clock"},
         kTuneBreakRefused,
         "cannot clock\n",
         true},
        {"port gone during the word",
         {"7.16", "--port", "/dev/ttyUSB0"},
         Ready,
         "",
         {LineProblem::Kind::DeviceGone, ""},
         kTunePortNotOpened,
         "Порт /dev/ttyUSB0 отключён или не отвечает.\n",
         true},
    };
    const std::string before = "[setting]\niP=3\nsB40=33\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        out.str("");
        err.str("");
        writeSettings(before);
        port.opening = {c.result, c.portMessage};
        port.lineProblem = c.lineProblem;
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_EQ(err.str(), c.errorText);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(!log.empty(), c.opensPort);
        if (c.lineProblem.kind == LineProblem::Kind::None) {
            EXPECT_EQ(wordsOn(log), "") << "nothing reaches the lines";
        }
        EXPECT_EQ(settingsText(), before);
    }
}

TEST_F(TuneCommandTest, APortTheSettingsHolderHasOpenIsToldAsItsAndNeverOpened) {
    struct Case {
        const char* name;
        Args args;
        std::optional<SettingsOwner> owner;  // the holder of the settings file, if one runs
        int status;
        const char* errorText;
    };
    const SettingsOwner window{OwnerKind::Window, 4242, "/dev/ttyUSB0"};
    const SettingsOwner windowOnSaved{OwnerKind::Window, 4242, "/dev/ttyS0"};
    const SettingsOwner serve{OwnerKind::Serve, 777, "/dev/ttyS0"};
    const SettingsOwner byLink{OwnerKind::Window, 4242, "/dev/serial/by-id/usb-board"};
    const Case cases[] = {
        {"the window holds it", {"7.16", "--port", "/dev/ttyUSB0"}, window, kTunePortNotOpened,
         "Порт /dev/ttyUSB0 занят окном Tovirel: выберите канал в окне или закройте его.\n"},
        {"the saved port, held by the window", {"7.16"}, windowOnSaved, kTunePortNotOpened,
         "Порт /dev/ttyS0 занят окном Tovirel: выберите канал в окне или закройте его.\n"},
        {"the service holds it", {"7.16"}, serve, kTunePortNotOpened,
         "Порт /dev/ttyS0 занят службой tovirel serve (процесс 777): выберите канал через службу"
         " (rigctl -m 2 … F) или остановите её.\n"},
        {"the holder has it by another name", {"7.16", "--port", "/dev/ttyUSB0"}, byLink, kTunePortNotOpened,
         "Порт /dev/ttyUSB0 занят окном Tovirel: выберите канал в окне или закройте его.\n"},
        {"the holder has another port", {"7.16", "--port", "/dev/ttyUSB0"}, serve, kTuneSent, ""},
        {"the holder has another port than the saved one", {"7.16"}, window, kTuneSent, ""},
        {"none holds the file", {"7.16", "--port", "/dev/ttyUSB0"}, std::nullopt, kTuneSent, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        err.str("");
        const std::string before = "[setting]\nPort=/dev/ttyS0\n";
        writeSettings(before);
        int ownerAsked = 0;
        std::vector<std::string> compared;
        const TuneCommandSystem system{
            port,
            [&] {
                ++ownerAsked;
                return c.owner;
            },
            [&](const std::string& held, const std::string& asked) {
                compared.push_back(held + " " + asked);
                return held == asked || (held == byLink.port && asked == "/dev/ttyUSB0");
            },
        };
        EXPECT_EQ(runTuneCommand(c.args, settingsPath.string(), out, err, system), c.status);
        EXPECT_EQ(err.str(), c.errorText);
        EXPECT_EQ(ownerAsked, 1);
        const std::string portAsked = c.args.size() > 1 ? c.args[2] : "/dev/ttyS0";
        EXPECT_EQ(compared, c.owner ? std::vector<std::string>{c.owner->port + " " + portAsked} : std::vector<std::string>{})
            << "the holder's port against the one it would open";
        if (c.status == kTuneSent) {
            EXPECT_FALSE(log.empty()) << "the port is opened";
            continue;
        }
        EXPECT_TRUE(log.empty()) << "the port is never touched: " << log.front();
        EXPECT_EQ(settingsText(), before);
    }
}

TEST_F(TuneCommandTest, AFirstRunMakesTheSettingsFolder) {
    settingsPath = folder / "config" / "tovirel" / "tovirel.ini";
    EXPECT_EQ(run({"7.16", "--port", "/dev/ttyUSB0"}), kTuneSent) << err.str();
    EXPECT_EQ(saved("iP"), "7");
    EXPECT_EQ(fs::status(settingsPath.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(TuneCommandTest, UnwritableSettingsAreReportedAfterTheWordIsOut) {
    settingsPath = "/proc/tovirel/tovirel.ini";  // not even root may write here
    EXPECT_EQ(run({"3.80", "--port", "/dev/ttyUSB0"}), kTuneSettingsNotSaved);
    EXPECT_EQ(wordsOn(log), "000000111110100011101001 ");
    EXPECT_EQ(err.str(), "Не удалось записать " + settingsPath.string() + ".\n");
}

}  // namespace
}  // namespace tovirel::cli
