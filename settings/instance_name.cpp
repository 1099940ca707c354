#include "settings/instance_name.h"

#include <cstdint>

namespace tovirel {

std::string instanceName(std::string_view settingsPath) {
    // FNV-1a: stable across builds and platforms, unlike std::hash.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : settingsPath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    std::string name = "tovirel-";
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xf];
    return name;
}

}  // namespace tovirel
