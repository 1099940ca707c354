#include "linux/web_token.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tovirel::posix {
namespace {

constexpr std::size_t kRandomBytes = 24;
constexpr std::size_t kShortest = 16;
constexpr std::size_t kLongest = 128;

// URL-safe base64 without padding: it goes in an address and a cookie as it is.
std::string base64Url(const std::array<unsigned char, kRandomBytes>& bytes) {
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const unsigned group = bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kDigits[(group >> shift) & 0x3F];
    }
    return text;
}

bool wellFormed(std::string_view text) {
    return text.size() >= kShortest && text.size() <= kLongest &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_';
           });
}

std::optional<std::string> randomToken() {
    std::array<unsigned char, kRandomBytes> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        filled += static_cast<std::size_t>(got);
    }
    return base64Url(bytes);
}

}  // namespace

std::string webTokenPath(const std::string& settingsPath) {
    const std::size_t slash = settingsPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : settingsPath.substr(0, slash);
    return folder + "/web-token";
}

std::optional<std::string> TokenFile::token() const {
    const StoredSettings stored = store_.read();
    if (stored.status != StoredSettings::Status::Read) return std::nullopt;
    std::string_view text = stored.bytes;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!wellFormed(text)) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> TokenFile::tokenMadeIfMissing() {
    if (auto existing = token()) return existing;
    return renew();
}

std::optional<std::string> TokenFile::renew() {
    auto made = randomToken();
    if (!made || !store_.replace(*made + "\n")) return std::nullopt;
    return made;
}

}  // namespace tovirel::posix
