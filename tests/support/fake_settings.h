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

}  // namespace tovirel::testing_support
