#include "settings/settings_file.h"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "settings/cp1251.h"
#include "settings/ini_document.h"
#include "tuning/text.h"

namespace tovirel {
namespace {

constexpr std::string_view kSection = "setting";
constexpr std::string_view kLanguageKey = "Language";
constexpr std::size_t kMaxTextCharacters = 2047;

struct Target {
    TunerState& state;
    SettingsView& view;
    std::optional<std::string>& rigctl;
    std::optional<std::string>& language;
};

struct IntegerKey {
    std::int32_t defaultValue;
    void (*apply)(const Target&, std::int32_t);
    std::int32_t (*current)(const Target&);
};

struct TextKey {
    std::optional<std::string_view> defaultValue;  // none: a missing key changes nothing
    void (*apply)(const Target&, std::string_view);
    std::string (*current)(const Target&);
};

struct Key {
    std::string_view name;
    std::variant<IntegerKey, TextKey> kind;
    bool isPortText = false;
    // Read only: the user's own, kept as written.
    bool written = true;
};

int indexWithin(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

ChannelCode lowByte(std::int32_t value) { return static_cast<ChannelCode>(value); }

// In the order they are written. Reading in this order too is the same as
// reading sB20 first: the channel codes land in plain fields, and Port still
// comes after Item, whose choice it overrides.
const Key kKeys[] = {
    {"sB40", IntegerKey{kFirstStartCode40, [](const Target& t, std::int32_t v) { t.state.ChanCode40 = lowByte(v); },
                        [](const Target& t) -> std::int32_t { return t.state.ChanCode40; }}},
    {"sB80", IntegerKey{kFirstStartCode80, [](const Target& t, std::int32_t v) { t.state.ChanCode80 = lowByte(v); },
                        [](const Target& t) -> std::int32_t { return t.state.ChanCode80; }}},
    {"sB20", IntegerKey{kFirstStartCode20, [](const Target& t, std::int32_t v) { t.state.ChanCode20 = lowByte(v); },
                        [](const Target& t) -> std::int32_t { return t.state.ChanCode20; }}},
    {"Item", IntegerKey{0, [](const Target& t, std::int32_t v) { t.view.setPortIndex(indexWithin(v, t.view.portListLength())); },
                        [](const Target& t) -> std::int32_t { return t.view.portIndex(); }}},
    {"iP", IntegerKey{kFirstStartBand, [](const Target& t, std::int32_t v) { t.state.Band = v; },
                      [](const Target& t) -> std::int32_t { return t.state.Band; }}},
    {"Label", TextKey{kDefaultLabel, [](const Target& t, std::string_view text) { t.view.setLabel(text); },
                      [](const Target& t) { return t.view.label(); }}},
    {"Item1", IntegerKey{0,
                         [](const Target& t, std::int32_t v) {
                             t.view.setCrystalIndex(indexWithin(v, kCrystalChoices.size()));
                         },
                         [](const Target& t) -> std::int32_t { return t.view.crystalIndex(); }}},
    {"Item2", IntegerKey{0, [](const Target& t, std::int32_t v) { t.view.setSeparatorIndex(std::clamp(v, -1, 1)); },
                         [](const Target& t) -> std::int32_t { return t.view.separatorIndex(); }}},
    {"Port", TextKey{std::nullopt, [](const Target& t, std::string_view text) { t.view.setPortText(text); },
                     [](const Target& t) { return t.view.portText(); }},
     true},
    {"Rigctl", TextKey{std::nullopt, [](const Target& t, std::string_view text) { t.rigctl = std::string(text); },
                       [](const Target& t) { return t.rigctl.value_or(std::string()); }},
     false, false},
    {kLanguageKey, TextKey{std::nullopt, [](const Target& t, std::string_view text) { t.language = std::string(text); },
                         [](const Target& t) { return t.language.value_or(std::string()); }},
     false, false},
};

bool unreadable(const StoredSettings& stored) {
    return stored.status == StoredSettings::Status::Unreadable || stored.bytes.size() > kMaxSettingsFileSize;
}

std::string contentOf(StoredSettings&& stored) {
    return stored.status == StoredSettings::Status::Read ? std::move(stored.bytes) : std::string();
}

bool textsInUtf8(const IniDocument& file, const SettingsFormat& format) {
    return file.hasUtf8ByteOrderMark() || format.texts == SettingsFormat::Texts::Utf8;
}

using PortText = SettingsFormat::PortText;

// A port typed in goes under Port; once there, Port follows every choice,
// or a list choice would be overridden by the stale name at the next start.
bool written(const Key& key, const SettingsFormat& format, const IniDocument& file, const SettingsView& view) {
    if (!key.written) return false;
    if (!key.isPortText || format.portText == PortText::Always) return true;
    const bool typedIn = view.portIndex() < 0 && !view.portText().empty();
    return typedIn || file.value(kSection, key.name).has_value();
}

}  // namespace

TunerState firstStartState() {
    TunerState state;
    state.ChanCode20 = kFirstStartCode20;
    state.ChanCode40 = kFirstStartCode40;
    state.ChanCode80 = kFirstStartCode80;
    state.Band = kFirstStartBand;
    return state;
}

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

void SettingsFile::load() {
    StoredSettings stored = store_.read();
    unreadable_ = unreadable(stored);
    const IniDocument file = IniDocument::parse(unreadable_ ? std::string() : contentOf(std::move(stored)));
    const bool utf8 = textsInUtf8(file, format_);
    rigctl_.reset();
    language_.reset();
    const Target target{state_, view_, rigctl_, language_};
    for (const Key& key : kKeys) {
        const auto value = file.value(kSection, key.name);
        if (const auto* integer = std::get_if<IntegerKey>(&key.kind)) {
            integer->apply(target, value ? readIniInteger(*value, integer->defaultValue) : integer->defaultValue);
            continue;
        }
        const auto& text = std::get<TextKey>(key.kind);
        if (value) {
            const bool asUtf8 = utf8 && isValidUtf8(*value);
            text.apply(target, firstCharacters(asUtf8 ? *value : cp1251ToUtf8(*value), kMaxTextCharacters));
        } else if (text.defaultValue) {
            text.apply(target, *text.defaultValue);
        }
    }
    i18n::setChosenLanguage(language_ ? i18n::languageNamed(*language_) : std::nullopt);
    loaded_ = true;
}

std::optional<std::string> SettingsFile::readProblem() const {
    if (!unreadable_) return std::nullopt;
    return i18n::text(i18n::Msg::SettingsUnreadable, store_.path());
}

void SettingsFile::save() {
    if (!loaded_ || unreadable_) return;
    StoredSettings stored = store_.read();
    if (unreadable(stored)) throw SettingsWriteError(store_.path());
    IniDocument file = IniDocument::parse(contentOf(std::move(stored)), format_.newFileLineEnding);
    const bool utf8 = textsInUtf8(file, format_);
    const Target target{state_, view_, rigctl_, language_};
    for (const Key& key : kKeys) {
        if (!written(key, format_, file, view_)) continue;
        if (const auto* integer = std::get_if<IntegerKey>(&key.kind)) {
            file.set(kSection, key.name, std::to_string(integer->current(target)));
            continue;
        }
        const std::string text = std::get<TextKey>(key.kind).current(target);
        file.set(kSection, key.name, utf8 ? text : utf8ToCp1251(text));
    }
    if (!store_.replace(file.serialize())) throw SettingsWriteError(store_.path());
}

}  // namespace tovirel
