// libFuzzer target: no settings file may crash or hang the reader; a save
// changes no byte outside the lines of the keys it keeps (and the section
// and keys it adds); saving the same state again gives the same bytes; and
// what the program writes back reads back the same. The service's keys
// read as the programs read them: every range of an allow-list, written
// as messages write it, reads back as itself and holds its first address.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/allow_list.h"
#include "rigctl/service_setting.h"
#include "settings/cp1251.h"
#include "settings/ini_document.h"
#include "settings/settings_file.h"
#include "tests/support/fake_settings.h"

namespace {

using namespace tovirel;

void check(bool condition) {
    if (!condition) std::abort();
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Whether a line (its ending removed) is one a save may change: the header
// of the section "setting", or a line of one of `keys`, wherever they are.
bool ownedLine(std::string_view text, const std::vector<std::string_view>& keys) {
    const std::string_view line = trimmed(text);
    if (!line.empty() && line.front() == '[' && line.find(']') != std::string_view::npos) {
        return sameName(trimmed(line.substr(1, line.find(']') - 1)), "setting");
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = trimmed(text.substr(0, equals));
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view name) { return sameName(key, name); });
}

// The file's bytes without the lines a save may change, endings kept.
std::string unowned(std::string_view bytes, const std::vector<std::string_view>& keys) {
    std::string kept;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        const std::size_t length = newline == std::string_view::npos ? bytes.size() : newline + 1;
        std::string_view text = bytes.substr(0, length);
        if (text.ends_with('\n')) text.remove_suffix(1);
        if (text.ends_with('\r')) text.remove_suffix(1);
        if (!ownedLine(text, keys)) kept += bytes.substr(0, length);
        bytes.remove_prefix(length);
    }
    return kept;
}

// A save may end the file's last line so that lines can follow it.
bool keptAsItWas(const std::string& before, const std::string& after) {
    if (after == before) return true;
    if (before.ends_with('\n')) return false;
    return after == before + "\n" || after == before + "\r\n";
}

// The keys a save in this format may write.
std::vector<std::string_view> writtenKeys(const SettingsFormat& format) {
    std::vector<std::string_view> keys;
    for (const SettingsKeyName& key : settingsKeyNames()) {
        if (writtenIn(format, key.writer)) keys.push_back(key.name);
    }
    return keys;
}

void saveKeepsEverythingElse(std::string_view bytes, const SettingsFormat& format) {
    const std::vector<std::string_view> keys = writtenKeys(format);

    testing_support::MemorySettingsStore store;
    store.bytes = std::string(bytes);
    SettingsFile settings(store, format);
    const Settings first = settings.load();
    settings.save(first);
    if (bytes.size() > kMaxSettingsFileSize) {
        check(store.writes == 0 && store.bytes == bytes);
        return;
    }
    const std::string saved = *store.bytes;

    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    check(bytes.starts_with(kMark) == std::string_view(saved).starts_with(kMark));
    const std::size_t body = bytes.starts_with(kMark) ? kMark.size() : 0;
    check(keptAsItWas(unowned(bytes.substr(body), keys), unowned(std::string_view(saved).substr(body), keys)));

    settings.save(first);
    check(*store.bytes == saved);
    check(SettingsFile(store, format).load() == first);
}

void rangesReadBack(const std::vector<net::AddressRange>& ranges) {
    const net::AllowList allowed{ranges};
    for (const net::AddressRange& range : ranges) {
        const net::AllowListText again = net::readAllowList(net::rangeText(range));
        check(again.refused.empty() && again.ranges.size() == 1 && again.ranges.front() == range);
        check(allowed.admits(range.first));
    }
}

void serviceKeysRead(std::string_view bytes) {
    testing_support::MemorySettingsStore store;
    store.bytes = std::string(bytes);
    const Settings read = SettingsFile(store).load();
    const net::ListenSetting setting = rigctl::chosenServiceSetting({}, {read.rigctl, read.rigctlAllow});
    check(setting.problem.empty() || !setting.enabled);
    if (setting.allowed.ranges) rangesReadBack(*setting.allowed.ranges);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readIniInteger(bytes, 0);
    utf8ToCp1251(cp1251ToUtf8(bytes));
    utf8ToCp1251(bytes);
    isValidUtf8(bytes);

    IniDocument file = IniDocument::parse(std::string(bytes));
    for (std::string_view key : {"sB20", "iP", "Label"}) {
        if (const auto value = file.value("setting", key)) readIniInteger(*value, 0);
    }
    file.set("setting", "Label", "x");
    check(IniDocument::parse(file.serialize()).value("setting", "Label") == "x");

    saveKeepsEverythingElse(bytes, SettingsFormat{});
    saveKeepsEverythingElse(bytes, SettingsFormat{SettingsFormat::Ports::DevicePaths, "\n"});
    rangesReadBack(net::readAllowList(bytes).ranges);
    serviceKeysRead(bytes);
    return 0;
}
