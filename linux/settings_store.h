#pragma once

#include <string>

#include "settings/settings_file.h"

namespace tovirel::posix {

class PosixSettingsStore : public SettingsStore {
public:
    explicit PosixSettingsStore(std::string path) : path_(std::move(path)) {}

    std::string path() const override { return path_; }
    StoredSettings read() const override;
    bool replace(const std::string& bytes) override;

private:
    std::string path_;
};

}  // namespace tovirel::posix
