#include "win32/port_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/win32/recording_comm_calls.h"
#include "win32/serial_port.h"

namespace tovirel::win32 {
namespace {

using testing_support::FixedSerialPorts;
using testing_support::RecordingCommCalls;

TEST(PortNames, OnlySerialPortsAreDevices) {
    FixedSerialPorts listed;
    listed.listed = {"CNCA0", "USB_Serial-2", "C:\\Windows", "..", "NUL."};
    struct Case {
        const char* boxText;
        const char* device;  // nullptr: never opened
    };
    const Case cases[] = {
        // COM and a port number, as Windows numbers them.
        {"COM1", "COM1"}, {"COM13", "COM13"}, {"COM3:", "COM3"}, {"com7", "COM7"}, {"Com12:", "COM12"},
        {"COM255", "COM255"}, {"COM256", nullptr}, {"COM0", nullptr}, {"COM01", nullptr}, {"COM", nullptr},
        {"COM4294967297", nullptr}, {"COM99999999999999999999", nullptr}, {"COM3::", nullptr},
        {"COM 1", nullptr}, {"COM1 ", nullptr}, {"COM1\n", nullptr}, {"COM1.", nullptr}, {"COM-1", nullptr},
        {"COM+1", nullptr}, {"СОМ1", nullptr},  // Cyrillic letters
        // Listed ports, by the name they are listed with.
        {"CNCA0", "CNCA0"}, {"cnca0:", "CNCA0"}, {"usb_serial-2", "USB_Serial-2"}, {"CNCA", nullptr},
        {"CNCA00", nullptr},
        // Devices and paths that are no serial port, listed or not.
        {"NUL", nullptr}, {"NUL.", nullptr}, {"CON", nullptr}, {"AUX", nullptr}, {"PRN", nullptr},
        {"LPT1", nullptr}, {"PhysicalDrive0", nullptr}, {"C", nullptr}, {"C:\\Windows", nullptr},
        {"..", nullptr}, {"..\\x", nullptr}, {"\\\\.\\COM1", nullptr}, {"COM1\\..\\NUL", nullptr},
        {"", nullptr}, {":", nullptr}, {"Порт", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxText);
        const auto device = deviceNameFor(c.boxText, listed);
        if (c.device == nullptr) {
            EXPECT_FALSE(device) << *device;
        } else {
            EXPECT_EQ(device, std::optional<std::string>(c.device));
        }
    }
}

// Writes a port into the Wine prefix's list as a driver would, and takes it
// out again.
class RegistryListedPort : public ::testing::Test {
protected:
    static constexpr const wchar_t* kValueName = L"\\Device\\TovirelTestSerial0";

    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                                  REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring port = L"TOVTEST9";
        ASSERT_EQ(RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                                 static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    void TearDown() override {
        if (key == nullptr) return;
        RegDeleteValueW(key, kValueName);
        RegCloseKey(key);
    }

    HKEY key = nullptr;
};

TEST_F(RegistryListedPort, IsAcceptedAndOpened) {
    const std::vector<std::string> names = RegistrySerialPorts().names();
    EXPECT_NE(std::find(names.begin(), names.end(), "TOVTEST9"), names.end());

    RecordingCommCalls calls;
    Win32SerialPort port(calls);
    port.open("tovtest9:");
    EXPECT_EQ(calls.openedPath, L"\\\\.\\TOVTEST9");
}

}  // namespace
}  // namespace tovirel::win32
