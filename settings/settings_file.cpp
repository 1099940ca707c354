#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>

#include "settings/cp1251.h"
#include "settings/ini_document.h"
#include "tuning/text.h"

namespace tovirel {
namespace {

constexpr std::string_view kSection = "setting";
constexpr std::string_view kLanguageKey = "Language";
constexpr std::string_view kPortKey = "Port";
constexpr std::size_t kMaxTextCharacters = 2047;

using Ports = SettingsFormat::Ports;

struct IntegerKey {
    std::int32_t defaultValue;
    void (*apply)(Settings&, std::int32_t);
    std::int32_t (*current)(const Settings&);
};

struct TextKey {
    std::string_view defaultValue;
    std::string Settings::*text;
};

// Read, never written: the file keeps the user's words.
struct UserTextKey {
    std::optional<std::string> Settings::*text;
};

// The port by name, which each program reads and writes by its own rule.
struct PortTextKey {};

struct Key {
    SettingsKeyName name;
    std::variant<IntegerKey, TextKey, PortTextKey, UserTextKey> kind;
};

constexpr int indexWithin(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

constexpr ChannelCode lowByte(std::int32_t value) { return static_cast<ChannelCode>(value); }

using enum KeyWriter;

// In the order they are written; their meanings are in settings_key_docs.cpp,
// in the same order. Reading in this order too is the same as reading sB20
// first: the channel codes land in plain fields, and Port still comes after
// Item, whose choice it overrides.
constexpr Key kKeys[] = {
    {{"sB40", BothPrograms},
     IntegerKey{kFirstStartCode40, [](Settings& s, std::int32_t v) { s.channel40 = lowByte(v); },
                [](const Settings& s) -> std::int32_t { return s.channel40; }}},
    {{"sB80", BothPrograms},
     IntegerKey{kFirstStartCode80, [](Settings& s, std::int32_t v) { s.channel80 = lowByte(v); },
                [](const Settings& s) -> std::int32_t { return s.channel80; }}},
    {{"sB20", BothPrograms},
     IntegerKey{kFirstStartCode20, [](Settings& s, std::int32_t v) { s.channel20 = lowByte(v); },
                [](const Settings& s) -> std::int32_t { return s.channel20; }}},
    {{"Item", ComListProgram},
     IntegerKey{0, [](Settings& s, std::int32_t v) { s.portIndex = indexWithin(v, kComListLength); },
                [](const Settings& s) -> std::int32_t { return s.portIndex; }}},
    {{"iP", BothPrograms},
     IntegerKey{kFirstStartBand, [](Settings& s, std::int32_t v) { s.band = v; },
                [](const Settings& s) -> std::int32_t { return s.band; }}},
    {{"Label", BothPrograms}, TextKey{kDefaultLabel, &Settings::label}},
    {{"Item1", BothPrograms},
     IntegerKey{0, [](Settings& s, std::int32_t v) { s.crystalIndex = indexWithin(v, kCrystalChoices.size()); },
                [](const Settings& s) -> std::int32_t { return s.crystalIndex; }}},
    {{"Item2", BothPrograms},
     IntegerKey{0, [](Settings& s, std::int32_t v) { s.separatorIndex = std::clamp(v, -1, 1); },
                [](const Settings& s) -> std::int32_t { return s.separatorIndex; }}},
    {{kPortKey, BothPrograms}, PortTextKey{}},
    {{"Rigctl", User}, UserTextKey{&Settings::rigctl}},
    {{"RigctlAllow", User}, UserTextKey{&Settings::rigctlAllow}},
    {{"Web", User}, UserTextKey{&Settings::web}},
    {{kLanguageKey, User}, UserTextKey{&Settings::language}},
};

constexpr auto kKeyNames = [] {
    std::array<SettingsKeyName, std::size(kKeys)> names{};
    for (std::size_t k = 0; k < names.size(); ++k) names[k] = kKeys[k].name;
    return names;
}();

bool unreadable(const StoredSettings& stored) {
    return stored.status == StoredSettings::Status::Unreadable || stored.bytes.size() > kMaxSettingsFileSize;
}

std::string contentOf(StoredSettings&& stored) {
    return stored.status == StoredSettings::Status::Read ? std::move(stored.bytes) : std::string();
}

bool readIn(const SettingsFormat& format, KeyWriter writer) {
    return writer != ComListProgram || format.ports == Ports::ComList;
}

// A text from the file: UTF-8 when it is well-formed UTF-8, else Windows-1251.
std::string decoded(std::string_view stored) {
    return isValidUtf8(stored) ? std::string(stored) : cp1251ToUtf8(stored);
}

std::string readText(std::string_view stored) { return firstCharacters(decoded(stored), kMaxTextCharacters); }

bool beyondAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool fileInUtf8(const IniDocument& file) {
    return file.hasUtf8ByteOrderMark() || (beyondAscii(file.body()) && isValidUtf8(file.body()));
}

// In the file's encoding, unless Windows-1251 would not give the text back.
std::string storedText(const std::string& text, bool utf8File) {
    if (utf8File) return text;
    std::string cp1251 = utf8ToCp1251(text);
    return decoded(cp1251) == text ? cp1251 : text;
}

// "COM3", "com3:": a Windows port, no device of the Linux program.
bool isComPortName(std::string_view text) {
    if (text.ends_with(':')) text.remove_suffix(1);
    if (text.size() <= 3) return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(text[0]) != 'C' || upper(text[1]) != 'O' || upper(text[2]) != 'M') return false;
    text.remove_prefix(3);
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A port name this program may open: no path for the Windows program, no
// COM port for the Linux one. Another is the other program's, as if absent.
bool ownPortText(std::string_view text, Ports ports) {
    if (text.empty()) return false;
    return ports == Ports::ComList ? text.find('/') == std::string_view::npos : !isComPortName(text);
}

// A port the box names goes under Port: the Linux program's always, the
// Windows program's when typed in, not chosen from the list. Once there, a
// program's own Port follows every choice, or a list choice would be
// overridden by the stale name at the next start; another's stays.
bool writesPortText(const IniDocument& file, const Settings& settings, Ports ports) {
    const bool named = !settings.portName.empty() && (ports == Ports::DevicePaths || settings.portIndex < 0);
    const auto stored = file.value(kSection, kPortKey);
    return named || (stored && ownPortText(decoded(*stored), ports));
}

// A port name of the program's own is the port; the Windows program's list
// choice stands without one, and the Linux program then has no port at all.
void applyPortText(Settings& settings, const std::string& text, Ports ports) {
    if (ownPortText(text, ports)) settings.portName = text;
}

}  // namespace

std::string settingsPathFor(std::string_view executablePath) {
    const auto folderEnd = executablePath.find_last_of("/\\");
    const auto nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
    const auto dot = executablePath.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot >= nameStart;
    return std::string(executablePath.substr(0, hasExtension ? dot : executablePath.size())) + ".INI";
}

constexpr std::string_view kTemporarySuffix = ".tovirel-tmp";
constexpr std::size_t kRandomDigits = 8;

std::string temporaryNameFor(std::string_view fileName, std::uint32_t random) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string digits(kRandomDigits, '0');
    for (std::size_t i = kRandomDigits; i-- > 0; random >>= 4) digits[i] = kDigits[random & 0xF];
    return std::string(fileName) + "." + digits + std::string(kTemporarySuffix);
}

bool isTemporaryNameFor(std::string_view fileName, std::string_view candidate) {
    if (candidate.size() != fileName.size() + 1 + kRandomDigits + kTemporarySuffix.size()) return false;
    if (!candidate.starts_with(fileName) || !candidate.ends_with(kTemporarySuffix)) return false;
    candidate.remove_prefix(fileName.size());
    if (candidate.front() != '.') return false;
    const std::string_view digits = candidate.substr(1, kRandomDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void chooseStoredLanguage(const SettingsStore& store) {
    StoredSettings stored = store.read();
    const IniDocument file = IniDocument::parse(unreadable(stored) ? std::string() : contentOf(std::move(stored)));
    const auto key = file.value(kSection, kLanguageKey);
    i18n::setChosenLanguage(key ? i18n::languageNamed(*key) : std::nullopt);
}

Settings SettingsFile::load() {
    StoredSettings stored = store_.read();
    unreadable_ = unreadable(stored);
    const IniDocument file = IniDocument::parse(unreadable_ ? std::string() : contentOf(std::move(stored)));
    Settings settings;
    for (const Key& key : kKeys) {
        if (!readIn(format_, key.name.writer)) continue;
        const auto value = file.value(kSection, key.name.name);
        if (const auto* integer = std::get_if<IntegerKey>(&key.kind)) {
            integer->apply(settings, value ? readIniInteger(*value, integer->defaultValue) : integer->defaultValue);
        } else if (const auto* text = std::get_if<TextKey>(&key.kind)) {
            settings.*(text->text) = value ? readText(*value) : std::string(text->defaultValue);
        } else if (const auto* user = std::get_if<UserTextKey>(&key.kind)) {
            if (value) settings.*(user->text) = readText(*value);
        } else if (value) {
            applyPortText(settings, readText(*value), format_.ports);
        }
    }
    i18n::setChosenLanguage(settings.language ? i18n::languageNamed(*settings.language) : std::nullopt);
    loaded_ = true;
    return settings;
}

std::optional<std::string> SettingsFile::readProblem() const {
    if (!unreadable_) return std::nullopt;
    return i18n::text(i18n::Msg::SettingsUnreadable, store_.path());
}

void SettingsFile::save(const Settings& settings) {
    if (!loaded_ || unreadable_) return;
    StoredSettings stored = store_.read();
    if (unreadable(stored)) throw SettingsWriteError(store_.path());
    IniDocument file = IniDocument::parse(contentOf(std::move(stored)), format_.newFileLineEnding);
    const bool utf8 = fileInUtf8(file);
    for (const Key& key : kKeys) {
        if (!writtenIn(format_, key.name.writer)) continue;
        if (const auto* integer = std::get_if<IntegerKey>(&key.kind)) {
            file.set(kSection, key.name.name, std::to_string(integer->current(settings)));
        } else if (const auto* text = std::get_if<TextKey>(&key.kind)) {
            file.set(kSection, key.name.name, storedText(settings.*(text->text), utf8));
        } else if (std::holds_alternative<PortTextKey>(key.kind) && writesPortText(file, settings, format_.ports)) {
            file.set(kSection, key.name.name, storedText(settings.portName, utf8));
        }
    }
    if (!store_.replace(file.serialize())) throw SettingsWriteError(store_.path());
}

bool writtenIn(const SettingsFormat& format, KeyWriter writer) { return writer != User && readIn(format, writer); }

std::span<const SettingsKeyName> settingsKeyNames() { return kKeyNames; }

}  // namespace tovirel
