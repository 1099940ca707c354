#pragma once

#include <optional>
#include <string>

#include "settings/settings_file.h"

namespace tovirel::testing_support {

struct MemorySettingsStore : SettingsStore {
    std::optional<std::string> bytes;  // none: no file
    bool readable = true;
    bool writable = true;
    int writes = 0;

    std::string path() const override { return "C:\\Radio\\Tovirel.INI"; }
    StoredSettings read() const override {
        if (!readable) return {StoredSettings::Status::Unreadable, {}};
        if (!bytes) return {StoredSettings::Status::Missing, {}};
        return {StoredSettings::Status::Read, *bytes};
    }
    bool replace(const std::string& newBytes) override {
        ++writes;
        if (!writable) return false;
        bytes = newBytes;
        return true;
    }
};

struct FakeSettingsView : SettingsView {
    int port = 0;
    int crystal = 0;
    int separator = 0;
    std::string labelText = "F";
    std::string portBoxText = "COM1";

    std::size_t portListLength() const override { return kComListLength; }
    int portIndex() const override { return port; }
    // Like the port box: choosing an entry shows its name.
    void setPortIndex(int index) override {
        port = index;
        portBoxText = index < 0 ? "" : "COM" + std::to_string(index + 1);
    }
    int crystalIndex() const override { return crystal; }
    void setCrystalIndex(int index) override { crystal = index; }
    int separatorIndex() const override { return separator; }
    void setSeparatorIndex(int index) override { separator = index; }
    std::string label() const override { return labelText; }
    void setLabel(std::string_view text) override { labelText = text; }
    std::string portText() const override { return portBoxText; }
    void setPortText(std::string_view text) override { portBoxText = text; }
};

}  // namespace tovirel::testing_support
