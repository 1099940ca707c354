#include "linux/port_catalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/pinned_language.h"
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

    // A device under /sys/devices, bound to a driver of a bus when one is named.
    fs::path addDevice(const std::string& path, const std::string& bus = "", const std::string& driver = "") {
        const fs::path device = folder / "sys/devices" / path;
        fs::create_directories(device);
        if (!driver.empty()) {
            const fs::path bound = folder / "sys/bus" / bus / "drivers" / driver;
            fs::create_directories(bound);
            fs::create_symlink(fs::relative(bound, device), device / "driver");
        }
        return device;
    }
    void addUsbDevice(const std::string& path, const std::string& product, const std::string& manufacturer) {
        const fs::path device = addDevice(path);
        std::ofstream(device / "idVendor") << "0403\n";
        if (!product.empty()) std::ofstream(device / "product") << product << "\n";
        if (!manufacturer.empty()) std::ofstream(device / "manufacturer") << manufacturer << "\n";
    }
    // A tty whose device entry leads into /sys/devices, as the kernel links it.
    void addLinkedTty(const std::string& name, const fs::path& device, std::optional<int> type = std::nullopt) {
        const fs::path entry = ttyClass() / name;
        fs::create_directories(entry);
        fs::create_symlink(fs::relative(device, entry), entry / "device");
        if (type) std::ofstream(entry / "type") << *type << "\n";
        std::ofstream(dev() / name);
    }

    TempFolder folder;
};

std::vector<std::string> pathsOf(const std::vector<SerialPortInfo>& ports) {
    std::vector<std::string> paths;
    for (const SerialPortInfo& port : ports) paths.push_back(port.path);
    return paths;
}

TEST(PortCatalog, ListsPresentPortsStableNamesFirstThenUartsFirstByNumber) {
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
        byId + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
        byId + "/usb-Arduino_Uno_85734323-if00",
        dev + "/ttyS0",
        dev + "/ttyS2",
        dev + "/ttyS10",
        dev + "/ttyAMA0",
        dev + "/ttyUSB2",
        dev + "/ttyUSB10",
    };
    EXPECT_EQ(pathsOf(serialPorts(machine.ttyClass().string(), dev)), expected);
}

TEST(PortCatalog, EachPortSaysWhatTheSystemKnowsOfIt) {
    FakeMachine machine;
    ASSERT_FALSE(machine.folder.path().empty());
    machine.addUsbDevice("pci0/usb1/1-1", "FT232R USB UART", "FTDI");
    machine.addDevice("pci0/usb1/1-1/1-1:1.0", "usb", "usbserial_generic");
    machine.addLinkedTty("ttyUSB0", machine.addDevice("pci0/usb1/1-1/1-1:1.0/ttyUSB0", "usb-serial", "ftdi_sio"));
    machine.addStableName("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB0");
    machine.addUsbDevice("pci0/usb1/1-2", "Arduino Uno", "");
    machine.addLinkedTty("ttyACM0", machine.addDevice("pci0/usb1/1-2/1-2:1.0", "usb", "cdc_acm"));
    // Since Linux 6.5 a UART's tty hangs on the serial core's own port and controller.
    machine.addDevice("pnp0/00:00", "pnp", "serial");
    machine.addDevice("pnp0/00:00/00:00:0", "serial-base", "ctrl");
    machine.addLinkedTty("ttyS0", machine.addDevice("pnp0/00:00/00:00:0/00:00:0.0", "serial-base", "port"), 4);
    machine.addLinkedTty("ttyAMA0", machine.addDevice("platform/soc/fe201000.serial", "amba", "uart-pl011"));
    machine.addLinkedTty("ttyS1", machine.addDevice("platform/serial8250-unbound"), 4);

    const std::string dev = machine.dev().string();
    struct Expected {
        std::string path, device, product, manufacturer, driver;
    };
    const Expected expected[] = {
        {machine.byId().string() + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0", "FT232R USB UART",
         "FTDI", "ftdi_sio"},
        {dev + "/ttyS0", "ttyS0", "", "", "serial"},
        {dev + "/ttyS1", "ttyS1", "", "", ""},
        {dev + "/ttyAMA0", "ttyAMA0", "", "", "uart-pl011"},
        {dev + "/ttyACM0", "ttyACM0", "Arduino Uno", "", "cdc_acm"},
    };
    const auto ports = serialPorts(machine.ttyClass().string(), dev);
    ASSERT_EQ(ports.size(), std::size(expected));
    for (std::size_t k = 0; k < ports.size(); ++k) {
        SCOPED_TRACE(expected[k].path);
        EXPECT_EQ(ports[k].path, expected[k].path);
        EXPECT_EQ(ports[k].device, expected[k].device);
        EXPECT_EQ(ports[k].product, expected[k].product);
        EXPECT_EQ(ports[k].manufacturer, expected[k].manufacturer);
        EXPECT_EQ(ports[k].driver, expected[k].driver);
    }
}

// `tovirel port` says what each port is; the port box's list says it with
// the device, which tells two adapters alike apart, and keeps the path.
TEST(PortCatalog, APortIsDescribedByWhatTheSystemKnowsOfItAndListedWithItsDevice) {
    const testing_support::PinnedLanguage english(i18n::Language::en);
    struct Case {
        SerialPortInfo port;
        std::string description;
        std::string listed;
    };
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_";
    const Case cases[] = {
        {{byId + "A50285BI-if00-port0", "ttyUSB0", "FT232R USB UART", "FTDI", "ftdi_sio"}, "FT232R USB UART (FTDI)",
         "FT232R USB UART (ttyUSB0)"},
        {{byId + "A9K2L1XQ-if00-port0", "ttyUSB1", "FT232R USB UART", "FTDI", "ftdi_sio"}, "FT232R USB UART (FTDI)",
         "FT232R USB UART (ttyUSB1)"},
        {{"/dev/ttyACM0", "ttyACM0", "Arduino Uno", "", "cdc_acm"}, "Arduino Uno", "Arduino Uno (ttyACM0)"},
        {{"/dev/ttyUSB2", "ttyUSB2", "", "QinHeng", "ch341-uart"}, "QinHeng", "QinHeng (ttyUSB2)"},
        {{"/dev/ttyS0", "ttyS0", "", "", "serial8250"}, "serial8250", "serial8250 (ttyS0)"},
        {{"/dev/ttyAMA0", "ttyAMA0", "", "", ""}, "serial port", "serial port (ttyAMA0)"},
    };
    std::vector<SerialPortInfo> ports;
    for (const Case& c : cases) {
        EXPECT_EQ(description(c.port), c.description) << c.port.path;
        ports.push_back(c.port);
    }
    const std::vector<ui::ListedPort> list = portBoxList(ports);
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k].name, cases[k].port.path);
        EXPECT_EQ(list[k].shown, cases[k].listed);
    }
}

TEST(PortCatalog, AMachineWithoutSerialPortsOrWithoutTheFoldersListsNone) {
    FakeMachine machine;
    machine.addTty("ttyS0", true, 0);
    machine.addTty("tty1", true);
    EXPECT_TRUE(serialPorts(machine.ttyClass().string(), machine.dev().string()).empty());
    EXPECT_TRUE(serialPorts((machine.folder / "none").string(), (machine.folder / "none").string()).empty());
}

TEST(PortCatalog, ThisMachinesListHoldsOnlyDevicesThatExist) {
    for (const std::string& name : pathsOf(serialPorts())) {
        EXPECT_TRUE(fs::exists(name)) << name;
    }
}

}  // namespace
}  // namespace tovirel::posix
