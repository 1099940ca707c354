#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovirel::posix {

// The text as a QR code (libqrencode) for a terminal; none when it cannot
// be encoded.
std::optional<std::string> qrCodeForTerminal(std::string_view text);

}  // namespace tovirel::posix
