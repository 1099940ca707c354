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
constexpr std::string_view kPortKey = "Port";
constexpr std::size_t kMaxTextCharacters = 2047;

using Ports = SettingsFormat::Ports;

struct Target {
    TunerState& state;
    SettingsView& view;
    bool& portChosen;
};

struct IntegerKey {
    std::int32_t defaultValue;
    void (*apply)(const Target&, std::int32_t);
    std::int32_t (*current)(const Target&);
};

struct TextKey {
    std::string_view defaultValue;
    void (*apply)(const Target&, std::string_view);
    std::string (*current)(const Target&);
};

// The keys only the user writes, as a load found them.
struct UserTexts {
    std::optional<std::string> rigctl;
    std::optional<std::string> rigctlAllow;
    std::optional<std::string> web;
    std::optional<std::string> language;
};

// Read, never written: the file keeps the user's words.
struct UserTextKey {
    std::optional<std::string> UserTexts::*text;
};

// The port box's text, which each program reads and writes by its own rule.
struct PortTextKey {};

struct Key {
    SettingsKeyDocument doc;
    std::variant<IntegerKey, TextKey, PortTextKey, UserTextKey> kind;
};

int indexWithin(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

ChannelCode lowByte(std::int32_t value) { return static_cast<ChannelCode>(value); }

using enum KeyWriter;

// In the order they are written. Reading in this order too is the same as
// reading sB20 first: the channel codes land in plain fields, and Port still
// comes after Item, whose choice it overrides.
const Key kKeys[] = {
    {{"sB40", "The channel last used on 40 m: its code, 33 to 42 (0x21 to 0x2A)",
      "Канал, выбранный последним на 40 м: его код, от 33 до 42 (от 0x21 до 0x2A)", BothPrograms},
     IntegerKey{kFirstStartCode40, [](const Target& t, std::int32_t v) { t.state.ChanCode40 = lowByte(v); },
                [](const Target& t) -> std::int32_t { return t.state.ChanCode40; }}},
    {{"sB80", "The channel last used on 80 m: its code, 17 to 26 (0x11 to 0x1A)",
      "Канал, выбранный последним на 80 м: его код, от 17 до 26 (от 0x11 до 0x1A)", BothPrograms},
     IntegerKey{kFirstStartCode80, [](const Target& t, std::int32_t v) { t.state.ChanCode80 = lowByte(v); },
                [](const Target& t) -> std::int32_t { return t.state.ChanCode80; }}},
    {{"sB20", "The channel last used on 20 m: its code, 49 to 58 (0x31 to 0x3A)",
      "Канал, выбранный последним на 20 м: его код, от 49 до 58 (от 0x31 до 0x3A)", BothPrograms},
     IntegerKey{kFirstStartCode20, [](const Target& t, std::int32_t v) { t.state.ChanCode20 = lowByte(v); },
                [](const Target& t) -> std::int32_t { return t.state.ChanCode20; }}},
    {{"Item",
      "The Windows program's port: its place in the list, 0 (COM1) to 12 (COM13), or `-1` for none; "
      "the Linux program does not read it",
      "Порт программы для Windows: его место в списке, от 0 (COM1) до 12 (COM13), или `-1` \u2014 никакого; "
      "программа для Linux его не читает",
      ComListProgram},
     IntegerKey{0,
                [](const Target& t, std::int32_t v) {
                    const int index = indexWithin(v, t.view.portListLength());
                    t.view.setPortIndex(index);
                    t.portChosen = index >= 0;
                },
                [](const Target& t) -> std::int32_t { return t.view.portIndex(); }}},
    {{"iP", "The band on show: 14, 7 or 3", "Показываемый диапазон: 14, 7 или 3", BothPrograms},
     IntegerKey{kFirstStartBand, [](const Target& t, std::int32_t v) { t.state.Band = v; },
                [](const Target& t) -> std::int32_t { return t.state.Band; }}},
    {{"Label", "The label over the power button, up to six characters (empty gives F)",
      "Надпись над кнопкой питания, до шести знаков (пустая даёт F)", BothPrograms},
     TextKey{kDefaultLabel, [](const Target& t, std::string_view text) { t.view.setLabel(text); },
             [](const Target& t) { return t.view.label(); }}},
    {{"Item1", "The reference crystal: 0 is 7200 kHz, 1 is 8000 kHz", "Опорный кварц: 0 \u2014 7200 кГц, 1 \u2014 8000 кГц",
      BothPrograms},
     IntegerKey{0,
                [](const Target& t, std::int32_t v) { t.view.setCrystalIndex(indexWithin(v, kCrystalChoices.size())); },
                [](const Target& t) -> std::int32_t { return t.view.crystalIndex(); }}},
    {{"Item2", "The decimal separator: 0 a point, 1 a comma", "Десятичный разделитель: 0 \u2014 точка, 1 \u2014 запятая",
      BothPrograms},
     IntegerKey{0, [](const Target& t, std::int32_t v) { t.view.setSeparatorIndex(std::clamp(v, -1, 1)); },
                [](const Target& t) -> std::int32_t { return t.view.separatorIndex(); }}},
    {{kPortKey,
      "The port by name: the Linux program's path (`/dev/ttyUSB0`), or a port typed in on Windows (`COM15`), "
      "which then comes before `Item`; each program ignores the other's and leaves it until it writes a port of "
      "its own",
      "Порт по имени: путь программы для Linux (`/dev/ttyUSB0`) или порт, набранный в Windows (`COM15`), "
      "который тогда важнее `Item`; каждая программа не замечает чужой и оставляет его, пока не запишет свой",
      BothPrograms},
     PortTextKey{}},
    {{"Rigctl",
      "The frequency service: a port (`4532`) on 127.0.0.1, or *ADDRESS*:*PORT* with an IPv4 address, `localhost` or "
      "IPv6 in brackets (`[::1]`); `0` or none turns it off",
      "Служба частоты: порт (`4532`) на 127.0.0.1 или *АДРЕС*:*ПОРТ* с адресом IPv4, `localhost` или IPv6 в скобках "
      "(`[::1]`); `0` или без ключа \u2014 выключена",
      User},
     UserTextKey{&UserTexts::rigctl}},
    {{"RigctlAllow",
      "Who may use the frequency service when it listens beyond loopback: addresses and ranges, IPv4 and IPv6, "
      "separated by commas or spaces (`192.168.1.0/24, fd00::/8, 10.0.0.7`); 127.0.0.1 and ::1 always may; none "
      "lets in anyone who reaches the port",
      "Кто может пользоваться службой частоты, когда она слушает не только петлевой адрес: адреса и диапазоны "
      "IPv4 и IPv6 через запятую или пробел (`192.168.1.0/24, fd00::/8, 10.0.0.7`); 127.0.0.1 и ::1 допускаются "
      "всегда; без ключа \u2014 любой, кто достучится до порта",
      User},
     UserTextKey{&UserTexts::rigctlAllow}},
    {{"Web",
      "The Linux program's page for a phone: a port (`8532`) on 127.0.0.1, or *ADDRESS*:*PORT* as for `Rigctl`; "
      "`0` or none turns it off",
      "Страница программы для Linux для телефона: порт (`8532`) на 127.0.0.1 или *АДРЕС*:*ПОРТ*, как у `Rigctl`; "
      "`0` или без ключа \u2014 выключена",
      User},
     UserTextKey{&UserTexts::web}},
    {{kLanguageKey,
      "`ru` or `en`; without it, the system's language (on Linux the first of `LANGUAGE`, `LC_ALL`, "
      "`LC_MESSAGES`, `LANG` that is set: `ru…` gives Russian, anything else English)",
      "`ru` или `en`; без ключа \u2014 язык системы (в Linux первая заданная из переменных `LANGUAGE`, `LC_ALL`, "
      "`LC_MESSAGES`, `LANG`: `ru…` \u2014 русский, иначе английский)",
      User},
     UserTextKey{&UserTexts::language}},
};

bool unreadable(const StoredSettings& stored) {
    return stored.status == StoredSettings::Status::Unreadable || stored.bytes.size() > kMaxSettingsFileSize;
}

std::string contentOf(StoredSettings&& stored) {
    return stored.status == StoredSettings::Status::Read ? std::move(stored.bytes) : std::string();
}

bool readIn(const SettingsFormat& format, const SettingsKeyDocument& key) {
    return key.writer != ComListProgram || format.ports == Ports::ComList;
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
bool writesPortText(const IniDocument& file, const SettingsView& view, Ports ports) {
    const bool named = !view.portText().empty() && (ports == Ports::DevicePaths || view.portIndex() < 0);
    const auto stored = file.value(kSection, kPortKey);
    return named || (stored && ownPortText(decoded(*stored), ports));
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
    portChosen_ = false;
    const Target target{state_, view_, portChosen_};
    UserTexts userTexts;
    for (const Key& key : kKeys) {
        if (!readIn(format_, key.doc)) continue;
        const auto value = file.value(kSection, key.doc.name);
        if (const auto* integer = std::get_if<IntegerKey>(&key.kind)) {
            integer->apply(target, value ? readIniInteger(*value, integer->defaultValue) : integer->defaultValue);
        } else if (const auto* text = std::get_if<TextKey>(&key.kind)) {
            text->apply(target, value ? readText(*value) : std::string(text->defaultValue));
        } else if (const auto* user = std::get_if<UserTextKey>(&key.kind)) {
            if (value) userTexts.*(user->text) = readText(*value);
        } else {
            applyPortText(value ? readText(*value) : std::string());
        }
    }
    rigctl_ = std::move(userTexts.rigctl);
    rigctlAllow_ = std::move(userTexts.rigctlAllow);
    web_ = std::move(userTexts.web);
    i18n::setChosenLanguage(userTexts.language ? i18n::languageNamed(*userTexts.language) : std::nullopt);
    loaded_ = true;
}

// The Windows program's list choice stands without a Port of its own; the
// Linux program then has no port at all.
void SettingsFile::applyPortText(const std::string& text) {
    if (ownPortText(text, format_.ports)) {
        view_.setPortText(text);
        portChosen_ = true;
    } else if (format_.ports == Ports::DevicePaths) {
        view_.setPortText({});
    }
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
    const bool utf8 = fileInUtf8(file);
    const Target target{state_, view_, portChosen_};
    for (const Key& key : kKeys) {
        if (!writtenIn(format_, key.doc)) continue;
        if (const auto* integer = std::get_if<IntegerKey>(&key.kind)) {
            file.set(kSection, key.doc.name, std::to_string(integer->current(target)));
        } else if (const auto* text = std::get_if<TextKey>(&key.kind)) {
            file.set(kSection, key.doc.name, storedText(text->current(target), utf8));
        } else if (std::holds_alternative<PortTextKey>(key.kind) && writesPortText(file, view_, format_.ports)) {
            file.set(kSection, key.doc.name, storedText(view_.portText(), utf8));
        }
    }
    if (!store_.replace(file.serialize())) throw SettingsWriteError(store_.path());
}

bool writtenIn(const SettingsFormat& format, const SettingsKeyDocument& key) {
    return key.writer != KeyWriter::User && readIn(format, key);
}

std::vector<SettingsKeyDocument> settingsKeyDocuments() {
    std::vector<SettingsKeyDocument> documents;
    for (const Key& key : kKeys) documents.push_back(key.doc);
    return documents;
}

}  // namespace tovirel
