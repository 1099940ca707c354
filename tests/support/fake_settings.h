#pragma once

#include <optional>
#include <string>

#include "settings/settings_file.h"

namespace tovirel::testing_support {

struct MemorySettingsStore : SettingsStore {
    std::optional<std::string> bytes;
    bool writable = true;
    int writes = 0;

    std::string path() const override { return "C:\\Radio\\Tovirel.INI"; }
    std::optional<std::string> read() const override { return bytes; }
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

    int portIndex() const override { return port; }
    void setPortIndex(int index) override { port = index; }
    int crystalIndex() const override { return crystal; }
    void setCrystalIndex(int index) override { crystal = index; }
    int separatorIndex() const override { return separator; }
    void setSeparatorIndex(int index) override { separator = index; }
    std::string label() const override { return labelText; }
    void setLabel(std::string_view text) override { labelText = text; }
};

}  // namespace tovirel::testing_support
