#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tuning/tuner_state.h"

namespace tovirel {

// The label over the power button when none has been given.
inline constexpr std::string_view kDefaultLabel = "F";

// The controls whose choices the settings keep. An index of -1 selects
// nothing and leaves the box empty.
class SettingsView {
public:
    virtual ~SettingsView() = default;
    virtual int portIndex() const = 0;
    virtual void setPortIndex(int index) = 0;
    virtual int crystalIndex() const = 0;
    virtual void setCrystalIndex(int index) = 0;
    virtual int separatorIndex() const = 0;
    virtual void setSeparatorIndex(int index) = 0;
    virtual std::string label() const = 0;
    virtual void setLabel(std::string_view text) = 0;
};

// The settings file's bytes on the platform's file system.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string path() const = 0;
    // None when the file is missing or cannot be read.
    virtual std::optional<std::string> read() const = 0;
    // All or nothing: on failure the old file stays exactly as it was.
    virtual bool replace(const std::string& bytes) = 0;
};

class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const std::string& path) : std::runtime_error("Unable to write to " + path) {}
};

// The executable's path with its extension replaced by ".INI".
std::string settingsPathFor(std::string_view executablePath);

class SettingsFile {
public:
    SettingsFile(SettingsStore& store, TunerState& state, SettingsView& view)
        : store_(store), state_(state), view_(view) {}

    void load();
    // Only after a load: a window that never showed must not overwrite the
    // stored channels with its empty state. Throws SettingsWriteError.
    void save();

private:
    SettingsStore& store_;
    TunerState& state_;
    SettingsView& view_;
    bool loaded_ = false;
};

}  // namespace tovirel
