#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovirel::web {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4) of a text's bytes.
Sha256Digest sha256(std::string_view bytes);

// The digest as a Content-Security-Policy hash source writes it: standard
// base64 with padding.
std::string base64(const Sha256Digest& digest);

}  // namespace tovirel::web
