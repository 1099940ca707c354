#pragma once

#include <string>

#include "settings/settings_file.h"

namespace tovirel::posix {

class PosixSettingsStore : public SettingsStore {
public:
    // An owner-only file (a secret) is always written readable by its owner
    // alone; any other keeps its mode, and a new one gets the umask's.
    enum class Access { AsUsual, OwnerOnly };
    explicit PosixSettingsStore(std::string path, Access access = Access::AsUsual)
        : path_(std::move(path)), access_(access) {}

    std::string path() const override { return path_; }
    StoredSettings read() const override;
    bool replace(const std::string& bytes) override;

private:
    std::string path_;
    Access access_;
};

}  // namespace tovirel::posix
