#include "linux/port_catalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace tovirel::posix {
namespace {

using testing_support::TempFolder;
namespace fs = std::filesystem;

// A /sys/class/tty and a /dev as the kernel and udev lay them out, in small.
class FakeMachine {
public:
    FakeMachine() {
        fs::create_directories(ttyClass());
        fs::create_directories(byId());
    }
    fs::path ttyClass() const { return folder / "sys/class/tty"; }
    fs::path dev() const { return folder / "dev"; }
    fs::path byId() const { return dev() / "serial/by-id"; }

    // type: the UART type the 8250 driver reports, or none for other drivers.
    void addTty(const std::string& name, bool withDevice, std::optional<int> type = std::nullopt) {
        const fs::path entry = ttyClass() / name;
        fs::create_directories(entry);
        if (withDevice) fs::create_directories(entry / "device");
        if (type) std::ofstream(entry / "type") << *type << "\n";
        std::ofstream(dev() / name);
    }
    void addStableName(const std::string& name, const fs::path& target) { fs::create_symlink(target, byId() / name); }

    TempFolder folder;
};

TEST(PortCatalog, ListsPresentPortsUartsFirstByNumberUnderTheirStableNames) {
    FakeMachine machine;
    ASSERT_FALSE(machine.folder.path().empty());
    machine.addTty("ttyS0", true, 4);
    machine.addTty("ttyS1", true, 0);  // registered, no UART behind it
    machine.addTty("ttyS10", true, 4);
    machine.addTty("ttyS2", true, 4);
    machine.addTty("ttyUSB10", true);
    machine.addTty("ttyUSB2", true);
    machine.addTty("ttyUSB0", true);
    machine.addTty("ttyACM0", true);
    machine.addTty("ttyAMA0", true);
    machine.addTty("tty0", false);
    machine.addTty("tty1", true);
    machine.addTty("console", false);
    machine.addTty("ttyprintk", true);
    machine.addTty("ttyUSBx", true);
    machine.addTty("ttyUSB3", false);  // gone, its class entry not yet
    machine.addStableName("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB0");
    machine.addStableName("usb-Arduino_Uno_85734323-if00", "../../ttyACM0");
    machine.addStableName("usb-Arduino_Uno_85734323-if00-second", "../../ttyACM0");
    machine.addStableName("usb-gone-if00-port0", "../../ttyUSB7");
    machine.addStableName("elsewhere", "/somewhere/else/ttyUSB2");

    const std::string dev = machine.dev().string();
    const std::string byId = machine.byId().string();
    const std::vector<std::string> expected{
        dev + "/ttyS0",
        dev + "/ttyS2",
        dev + "/ttyS10",
        dev + "/ttyAMA0",
        byId + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
        dev + "/ttyUSB2",
        dev + "/ttyUSB10",
        byId + "/usb-Arduino_Uno_85734323-if00",
    };
    EXPECT_EQ(serialPortNames(machine.ttyClass().string(), dev), expected);
}

TEST(PortCatalog, AMachineWithoutSerialPortsOrWithoutTheFoldersListsNone) {
    FakeMachine machine;
    machine.addTty("ttyS0", true, 0);
    machine.addTty("tty1", true);
    EXPECT_EQ(serialPortNames(machine.ttyClass().string(), machine.dev().string()), std::vector<std::string>{});
    EXPECT_EQ(serialPortNames((machine.folder / "none").string(), (machine.folder / "none").string()),
              std::vector<std::string>{});
}

TEST(PortCatalog, ThisMachinesListHoldsOnlyDevicesThatExist) {
    for (const std::string& name : serialPortNames()) {
        EXPECT_TRUE(fs::exists(name)) << name;
    }
}

}  // namespace
}  // namespace tovirel::posix
