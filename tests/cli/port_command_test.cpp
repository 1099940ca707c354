#include "cli/port_command.h"

#include "settings/ini_document.h"
#include "tests/support/command_test.h"

namespace tovirel::cli {
namespace {

using Args = std::vector<std::string>;

class PortCommandTest : public testing_support::CommandTest {
protected:
    int run(const Args& args) {
        out.str("");
        err.str("");
        log.clear();
        const PortCommandSystem system{
            port, [this] { return present; }, [this] { return owner; },
            // The by-id name and the /dev name of the FTDI adapter are one device here.
            [](const std::string& a, const std::string& b) {
                const auto plain = [](const std::string& name) {
                    return name == "/dev/serial/by-id/usb-FTDI-port0" ? std::string("/dev/ttyUSB0") : name;
                };
                return plain(a) == plain(b);
            }};
        return runPortCommand(args, settingsPath.string(), out, err, system);
    }

    std::vector<posix::SerialPortInfo> present{
        {"/dev/serial/by-id/usb-FTDI-port0", "ttyUSB0", "FT232R USB UART", "FTDI", "ftdi_sio"},
        {"/dev/serial/by-id/usb-Arduino-if00", "ttyACM0", "Arduino Uno", "", "cdc_acm"},
        {"/dev/ttyUSB3", "ttyUSB3", "", "", "ch341-uart"},
        {"/dev/ttyS0", "ttyS0", "", "", "serial8250"},
        {"/dev/ttyAMA0", "ttyAMA0", "", "", ""},
    };
    std::optional<SettingsOwner> owner;
};

TEST_F(PortCommandTest, ListsThePortsWithWhatEachIsAndMarksTheChosenOne) {
    const std::vector<std::string> lines = {
        "/dev/serial/by-id/usb-FTDI-port0  FT232R USB UART (FTDI)\n",
        "/dev/serial/by-id/usb-Arduino-if00  Arduino Uno\n",
        "/dev/ttyUSB3  ch341-uart\n",
        "/dev/ttyS0  serial8250\n",
        "/dev/ttyAMA0  последовательный порт\n",
    };
    struct Case {
        const char* settings;
        int marked;  // the line with the mark, -1 for none
        const char* after;
    };
    const Case cases[] = {
        {"[setting]\nPort=/dev/ttyUSB0\n", 0, ""},
        {"[setting]\nPort=/dev/serial/by-id/usb-FTDI-port0\n", 0, ""},
        {"[setting]\nPort=/dev/ttyAMA0\nItem=0\n", 4, ""},
        {"[setting]\nItem=3\n", -1, ""},  // the Windows program's list place chooses nothing here
        {"[setting]\nPort=/dev/ttyUSB9\n", -1, "Выбран порт /dev/ttyUSB9, но его сейчас нет.\n"},
        {"[setting]\nItem=-1\n", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::string printed;
        for (std::size_t k = 0; k < lines.size(); ++k) printed += (static_cast<int>(k) == c.marked ? "* " : "  ") + lines[k];
        writeSettings(c.settings);
        EXPECT_EQ(run({}), kPortDone);
        EXPECT_EQ(out.str(), printed + c.after);
        EXPECT_EQ(err.str(), "");
        EXPECT_TRUE(log.empty()) << "a list opens no port";
        EXPECT_EQ(settingsText(), c.settings) << "nor writes the settings";
    }
}

TEST_F(PortCommandTest, AMachineWithoutSerialPortsSaysSo) {
    present.clear();
    writeSettings("[setting]\nItem=-1\n");
    EXPECT_EQ(run({}), kPortDone);
    EXPECT_EQ(out.str(), "Последовательных портов нет.\n");
}

TEST_F(PortCommandTest, APortThatOpensAsTheWindowWouldOpenItBecomesTheWindowsPortAndNothingElseChanges) {
    writeSettings("; mine\n[setting]\niP=14\nsB20=50\nLabel=R1\nItem1=1\nPort=/dev/ttyS0\n[other]\nkeep=1\n");
    EXPECT_EQ(run({"/dev/serial/by-id/usb-FTDI-port0"}), kPortDone) << err.str();
    EXPECT_EQ(log, (std::vector<std::string>{"open /dev/serial/by-id/usb-FTDI-port0", "close"}));
    EXPECT_EQ(out.str(), "Порт /dev/serial/by-id/usb-FTDI-port0 сохранён в " + settingsPath.string() + ".\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(saved("Port"), "/dev/serial/by-id/usb-FTDI-port0");
    for (const auto& [key, value] : {std::pair{"iP", "14"}, {"sB20", "50"}, {"Label", "R1"}, {"Item1", "1"}}) {
        EXPECT_EQ(saved(key), value) << key;
    }
    EXPECT_EQ(IniDocument::parse(settingsText()).value("other", "keep"), "1");
    EXPECT_EQ(settingsText().rfind("; mine\n", 0), 0u);
}

TEST_F(PortCommandTest, WhatKeepsAPortFromBeingChosenIsToldAndTheSettingsStayAsTheyWere) {
    struct Case {
        const char* name;
        Args args;
        PortOpening::Result result;
        const char* portMessage;
        std::optional<SettingsOwner> owner;
        int status;
        std::string errorText;
        bool opens;
    };
    using enum PortOpening::Result;
    const std::string settings = settingsPath.string();
    const Case cases[] = {
        {"missing or busy", {"/dev/ttyUSB7"}, NotOpened, "", std::nullopt, kPortNotOpened,
         "Порт /dev/ttyUSB7 отсутствует, или занят!\n", true},
        {"not a serial port", {"/etc/passwd"}, NotOpened, "/etc/passwd - не порт", std::nullopt, kPortNotOpened,
         "/etc/passwd - не порт\n", true},
        {"setup refused", {"/dev/ttyUSB0"}, NotConfigured, "tcsetattr failed", std::nullopt, kPortNotConfigured,
         "tcsetattr failed\n", true},
        {"the window runs", {"/dev/ttyUSB0"}, Ready, "", SettingsOwner{OwnerKind::Window, 4242, "/dev/ttyS0"},
         kPortNotOpened,
         "Настройки " + settings + " заняты окном Tovirel (процесс 4242): выберите порт в окне (кнопка настройки)"
         " или закройте его.\n", false},
        {"the service runs", {"/dev/ttyUSB0"}, Ready, "", SettingsOwner{OwnerKind::Serve, 777, ""}, kPortNotOpened,
         "Настройки " + settings + " заняты службой tovirel serve (процесс 777). Сначала остановите её:"
         " systemctl --user stop tovirel-serve (или kill 777).\n", false},
        {"two paths", {"/dev/ttyUSB0", "/dev/ttyUSB1"}, Ready, "", std::nullopt, kPortBadCommandLine,
         "Использование: tovirel port [ПУТЬ]\n", false},
        {"an option", {"--list"}, Ready, "", std::nullopt, kPortBadCommandLine, "Использование: tovirel port [ПУТЬ]\n", false},
    };
    const std::string before = "[setting]\nPort=/dev/ttyS0\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(before);
        port.opening = {c.result, c.portMessage};
        owner = c.owner;
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_EQ(err.str(), c.errorText);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(!log.empty(), c.opens);
        EXPECT_EQ(settingsText(), before);
    }
}

TEST_F(PortCommandTest, UnwritableSettingsAreTold) {
    settingsPath = "/proc/tovirel/tovirel.ini";  // not even root may write here
    EXPECT_EQ(run({"/dev/ttyUSB0"}), kPortSettingsNotSaved);
    EXPECT_EQ(err.str(), "Не удалось записать " + settingsPath.string() + ".\n");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace tovirel::cli
