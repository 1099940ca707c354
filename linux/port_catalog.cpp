#include "linux/port_catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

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

// The 8250 driver registers ttyS0…ttyS31 whether or not a UART answers;
// the empty ones say type 0.
bool hasUart(const fs::path& ttyEntry) {
    std::ifstream typeFile(ttyEntry / "type");
    int type = 0;
    return static_cast<bool>(typeFile >> type) && type != 0;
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

}  // namespace

std::vector<std::string> serialPortNames(const std::string& ttyClassFolder, const std::string& deviceFolder) {
    std::vector<std::pair<PortKey, std::string>> ports;
    std::error_code error;
    for (fs::directory_iterator entry(ttyClassFolder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const auto key = keyOf(name);
        if (key && isPresentPort(entry->path(), *key)) ports.emplace_back(*key, name);
    }
    std::sort(ports.begin(), ports.end());
    const auto stableNames = stableNamesByDevice(deviceFolder);
    std::vector<std::string> names;
    for (const auto& [key, name] : ports) {
        const auto stable = stableNames.find(name);
        names.push_back(stable != stableNames.end() ? stable->second : (fs::path(deviceFolder) / name).string());
    }
    return names;
}

}  // namespace tovirel::posix
