#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/i18n.h"
#include "settings/settings.h"

namespace tovirel {

// The Windows program's port list, COM1 to COM13: Item is a place in it.
inline constexpr std::size_t kComListLength = 13;

// Larger files are not settings files of ours; reading them is refused.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{1} << 20;

// What reading the settings file found.
struct StoredSettings {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
};

// The settings file's bytes on the platform's file system.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string path() const = 0;
    // A file larger than kMaxSettingsFileSize is Unreadable.
    virtual StoredSettings read() const = 0;
    // All or nothing: on failure the old file stays exactly as it was.
    virtual bool replace(const std::string& bytes) = 0;
};

class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const std::string& path)
        : std::runtime_error(i18n::text(i18n::Msg::SettingsNotWritten, path)) {}
};

// How a program keeps its port in the settings file. The Windows and the
// Linux program may share one file (dual boot, a shared folder, a copied
// file): each keeps its own port and leaves the other's as it found it.
struct SettingsFormat {
    enum class Ports {
        // Item is the port's place in the COM list; a port typed in goes
        // under Port too. A Port with a path in it is the other program's.
        ComList,
        // Port is the device's path, and Item the other program's, neither
        // read nor written. A Port naming a COM port is the other program's.
        DevicePaths,
    };
    Ports ports = Ports::ComList;
    // The line ending a new file gets; an existing file keeps its own.
    std::string_view newFileLineEnding = "\r\n";
};

// Who writes a key: both programs; only the program whose port is a place
// in the COM list, the other leaving it as it is; or neither, since it is
// the user's own and only read.
enum class KeyWriter { BothPrograms, ComListProgram, User };

// One key of the settings file as the README and the manual pages tell it.
// In the texts, `x` is a literal and *x* stands for a value of the user's.
struct SettingsKeyDocument {
    std::string_view name;
    std::string_view holdsEnglish;
    std::string_view holdsRussian;
    KeyWriter writer;
};

// A key's name and who writes it, in the order a new file gets them.
struct SettingsKeyName {
    std::string_view name;
    KeyWriter writer;
};
std::span<const SettingsKeyName> settingsKeyNames();
// Every key the program knows with its meaning, in the same order. Only
// the documentation's checks use the texts: the programs never show them.
std::vector<SettingsKeyDocument> settingsKeyDocuments();
// Whether a program whose port keys are of this format writes the key (Port
// only when it has a port of its own to write).
bool writtenIn(const SettingsFormat& format, KeyWriter writer);

// The executable's path with its extension replaced by ".INI".
std::string settingsPathFor(std::string_view executablePath);

// The temporary file a save writes beside the settings file, then moves over
// it: "<file name>.<8 hex digits>.tovirel-tmp". One a crash left behind is
// known by exactly that form, and nothing else is.
std::string temporaryNameFor(std::string_view fileName, std::uint32_t random);
bool isTemporaryNameFor(std::string_view fileName, std::string_view candidate);

// The Language key's choice, as a load would make it, for what speaks
// before the settings are loaded: the window's captions, --help.
void chooseStoredLanguage(const SettingsStore& store);

// Texts are read as UTF-8 when they are well-formed UTF-8, else as
// Windows-1251. A save keeps the file's encoding: UTF-8 for a file that
// starts with a UTF-8 byte-order mark or whose other bytes beyond ASCII
// are well-formed UTF-8; Windows-1251 for any other, an all-ASCII or a new
// file too, since every Windows version of the program reads that. A text
// that would not read back the same in Windows-1251 goes in UTF-8.
class SettingsFile {
public:
    explicit SettingsFile(SettingsStore& store, SettingsFormat format = {}) : store_(store), format_(format) {}

    const SettingsFormat& format() const { return format_; }
    // A file that exists but cannot be read gives the defaults, like a
    // missing one, and is then never written. The Language key speaks for
    // the whole program: a load makes its language the chosen one
    // (i18n::setChosenLanguage), or clears the choice without it.
    Settings load();
    // After a load whose file could not be read: the error box's text.
    std::optional<std::string> readProblem() const;
    // Only after a load that read the file or found none: a window that
    // never showed must not overwrite the stored channels with its empty
    // state. The file's other lines stay as they are, and the keys only the
    // user writes as the file has them. Throws SettingsWriteError, also
    // when the file has become unreadable since, which is then left as it is.
    void save(const Settings& settings);

private:
    SettingsStore& store_;
    SettingsFormat format_;
    bool loaded_ = false;
    bool unreadable_ = false;
};

}  // namespace tovirel
