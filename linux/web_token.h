#pragma once

#include <optional>
#include <string>

#include "linux/settings_store.h"
#include "web/access.h"

namespace tovirel::posix {

// "web-token" beside the settings file.
std::string webTokenPath(const std::string& settingsPath);

// The page's secret for clients on other machines: random, in a file of
// the owner's alone, made in one step, valid until renewed. Read at each
// use, so that a renewal counts at once in a running program.
class TokenFile final : public web::TokenSource {
public:
    explicit TokenFile(std::string path) : store_(std::move(path), PosixSettingsStore::Access::OwnerOnly) {}

    std::string path() const { return store_.path(); }
    std::optional<std::string> token() const override;
    // The token, made first when there is none; none when it cannot be written.
    std::optional<std::string> tokenMadeIfMissing();
    // A new token: the old one, and every cookie made from it, stop working.
    std::optional<std::string> renew();

private:
    PosixSettingsStore store_;
};

}  // namespace tovirel::posix
