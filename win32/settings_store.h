#pragma once

#include <string>

#include "settings/settings_file.h"

namespace tovirel::win32 {

class Win32SettingsStore : public SettingsStore {
public:
    explicit Win32SettingsStore(std::string path) : path_(std::move(path)) {}

    std::string path() const override { return path_; }
    StoredSettings read() const override;
    bool replace(const std::string& bytes) override;

private:
    std::string path_;
};

}  // namespace tovirel::win32
