#include "linux/port_catalog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>

#include "i18n/i18n.h"

namespace tovirel::posix {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kFamiliesInOrder = {"ttyS", "ttyAMA", "ttyUSB", "ttyACM"};

struct PortKey {
    std::size_t family;
    unsigned number;
    auto operator<=>(const PortKey&) const = default;
};

std::optional<PortKey> keyOf(std::string_view name) {
    for (std::size_t family = 0; family < kFamiliesInOrder.size(); ++family) {
        const std::string_view prefix = kFamiliesInOrder[family];
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view digits = name.substr(prefix.size());
        unsigned number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return PortKey{family, number};
    }
    return std::nullopt;
}

// A sysfs attribute's first line, without the blanks that end it; empty
// when there is none. Read without a stream: the window's start lists the
// ports, and iostreams' locale would cost it half a MiB.
std::string firstLine(const fs::path& file) {
    std::string line;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return line;
    char buffer[256];
    const ssize_t size = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (size > 0) line.assign(buffer, static_cast<std::size_t>(size));
    line.resize(std::min(line.find('\n'), line.size()));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

// The 8250 driver registers ttyS0…ttyS31 whether or not a UART answers;
// the empty ones say type 0.
bool hasUart(const fs::path& ttyEntry) {
    const std::string type = firstLine(ttyEntry / "type");
    int number = 0;
    const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), number);
    return error == std::errc() && end != type.data() && number != 0;
}

bool isPresentPort(const fs::path& ttyEntry, const PortKey& key) {
    std::error_code error;
    if (!fs::exists(ttyEntry / "device", error)) return false;
    return kFamiliesInOrder[key.family] != "ttyS" || hasUart(ttyEntry);
}

// by-id links name their device relative to their own folder (../../ttyUSB0).
std::map<std::string, std::string> stableNamesByDevice(const fs::path& deviceFolder) {
    std::map<std::string, std::string> names;
    std::error_code error;
    const fs::path byId = deviceFolder / "serial" / "by-id";
    for (fs::directory_iterator entry(byId, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(entry->path(), linkError);
        if (linkError) continue;
        const fs::path device = (byId / target).lexically_normal();
        if (device.parent_path() != (deviceFolder / "port").lexically_normal().parent_path()) continue;
        auto& name = names[device.filename().string()];
        if (name.empty() || entry->path().string() < name) name = entry->path().string();
    }
    return names;
}

// Since Linux 6.5 every UART's tty hangs on a port of the serial core's
// own bus, whose drivers (port, ctrl) say nothing of the hardware.
bool isSerialCoreDriver(const fs::path& driverLink) {
    return driverLink.string().find("/bus/serial-base/") != std::string::npos;
}

// The kernel's own view of a port, a few levels up from its tty: a USB
// device knows its product and maker; the driver names what the rest are.
void describe(SerialPortInfo& port, const fs::path& ttyEntry) {
    constexpr int kLevelsUp = 4;
    std::error_code error;
    fs::path device = fs::canonical(ttyEntry / "device", error);
    for (int level = 0; !error && level < kLevelsUp && device.has_relative_path(); ++level, device = device.parent_path()) {
        std::error_code linkError;
        const fs::path driver = fs::read_symlink(device / "driver", linkError);
        if (!linkError && port.driver.empty() && !isSerialCoreDriver(driver)) port.driver = driver.filename().string();
        if (fs::exists(device / "idVendor", linkError)) {
            port.product = firstLine(device / "product");
            port.manufacturer = firstLine(device / "manufacturer");
            return;
        }
    }
}

// What the port is: the adapter's own name, else its maker, else the
// driver, else just a serial port.
std::string kindOf(const SerialPortInfo& port) {
    if (!port.product.empty()) return port.product;
    if (!port.manufacturer.empty()) return port.manufacturer;
    if (!port.driver.empty()) return port.driver;
    return i18n::text(i18n::Msg::PlainSerialPort);
}

std::string folderFromEnvironment(const char* variable, const char* otherwise) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : otherwise;
}

}  // namespace

std::vector<SerialPortInfo> serialPorts(const std::string& ttyClassFolder, const std::string& deviceFolder) {
    struct Found {
        bool unstable;
        PortKey key;
        std::string name;
        fs::path entry;
    };
    const auto stableNames = stableNamesByDevice(deviceFolder);
    std::vector<Found> found;
    std::error_code error;
    for (fs::directory_iterator entry(ttyClassFolder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const auto key = keyOf(name);
        if (key && isPresentPort(entry->path(), *key)) {
            found.push_back({!stableNames.contains(name), *key, name, entry->path()});
        }
    }
    // Stable names first: they are what a saved choice should be.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return std::tie(a.unstable, a.key) < std::tie(b.unstable, b.key); });
    std::vector<SerialPortInfo> ports;
    for (const Found& port : found) {
        const auto stable = stableNames.find(port.name);
        SerialPortInfo info;
        info.path = stable != stableNames.end() ? stable->second : (fs::path(deviceFolder) / port.name).string();
        info.device = port.name;
        describe(info, port.entry);
        ports.push_back(std::move(info));
    }
    return ports;
}

std::vector<SerialPortInfo> serialPorts() {
    return serialPorts(folderFromEnvironment("TOVIREL_TTY_CLASS_FOLDER", "/sys/class/tty"),
                       folderFromEnvironment("TOVIREL_DEVICE_FOLDER", "/dev"));
}

std::string description(const SerialPortInfo& port) {
    const std::string kind = kindOf(port);
    if (!port.product.empty() && !port.manufacturer.empty()) return kind + " (" + port.manufacturer + ")";
    return kind;
}

std::vector<ui::ListedPort> portBoxList(const std::vector<SerialPortInfo>& ports) {
    std::vector<ui::ListedPort> list;
    for (const SerialPortInfo& port : ports) list.push_back({port.path, kindOf(port) + " (" + port.device + ")"});
    return list;
}

}  // namespace tovirel::posix
