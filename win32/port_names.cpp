#include "win32/port_names.h"

#include <windows.h>

#include <algorithm>

#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool asciiDigit(char c) { return c >= '0' && c <= '9'; }

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

// A listed name still goes after "\\.\", so nothing that could walk a path.
bool plainName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const char upper = asciiUpper(c);
        return (upper >= 'A' && upper <= 'Z') || asciiDigit(c) || c == '_' || c == '-';
    });
}

// Written as Windows names them, without leading zeros, which no port has.
std::optional<std::string> comPortName(std::string_view name) {
    constexpr std::string_view kCom = "COM";
    if (name.size() <= kCom.size() || !sameNameIgnoringCase(name.substr(0, kCom.size()), kCom)) return std::nullopt;
    const std::string_view digits = name.substr(kCom.size());
    if (digits.front() == '0' || !std::all_of(digits.begin(), digits.end(), asciiDigit)) return std::nullopt;
    unsigned number = 0;
    for (char digit : digits) {
        number = number * 10 + static_cast<unsigned>(digit - '0');
        if (number > kHighestComNumber) return std::nullopt;
    }
    return std::string(kCom) + std::string(digits);
}

std::optional<std::string> listedName(std::string_view name, const ListedSerialPorts& listed) {
    if (!plainName(name)) return std::nullopt;
    for (const std::string& port : listed.names()) {
        if (sameNameIgnoringCase(port, name)) return port;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> RegistrySerialPorts::names() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    DWORD valueCount = 0;
    DWORD longestValueName = 0;
    DWORD longestData = 0;
    std::vector<std::string> ports;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, &longestValueName,
                         &longestData, nullptr, nullptr) == ERROR_SUCCESS) {
        std::wstring valueName(longestValueName + 1, L'\0');
        // Room for a terminator the driver may have left out.
        std::wstring data(longestData / sizeof(wchar_t) + 1, L'\0');
        for (DWORD index = 0; index < valueCount; ++index) {
            DWORD nameLength = static_cast<DWORD>(valueName.size());
            DWORD type = 0;
            DWORD dataBytes = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
            if (RegEnumValueW(key, index, valueName.data(), &nameLength, nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &dataBytes) != ERROR_SUCCESS)
                continue;
            if (type != REG_SZ) continue;
            std::wstring_view port(data.data(), dataBytes / sizeof(wchar_t));
            port = port.substr(0, port.find(L'\0'));
            ports.push_back(narrow(port));
        }
    }
    RegCloseKey(key);
    return ports;
}

const ListedSerialPorts& registrySerialPorts() {
    static const RegistrySerialPorts ports;
    return ports;
}

std::optional<std::string> deviceNameFor(std::string_view portBoxText, const ListedSerialPorts& listed) {
    std::string_view name = portBoxText;
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    if (auto port = comPortName(name)) return port;
    return listedName(name, listed);
}

}  // namespace tovirel::win32
