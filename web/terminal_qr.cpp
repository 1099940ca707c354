#include "web/terminal_qr.h"

namespace tovirel::web {
namespace {

constexpr int kQuietZone = 4;
constexpr std::string_view kBlackOnWhite = "\x1b[30;47m";
constexpr std::string_view kPlain = "\x1b[0m";

}  // namespace

std::string terminalQrCode(int width, const std::function<bool(int x, int y)>& dark) {
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < width && dark(x, y);
    };
    std::string lines;
    for (int y = -kQuietZone; y < width + kQuietZone; y += 2) {
        lines += kBlackOnWhite;
        for (int x = -kQuietZone; x < width + kQuietZone; ++x) {
            const bool top = at(x, y);
            const bool bottom = at(x, y + 1);
            lines += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        lines += kPlain;
        lines += '\n';
    }
    return lines;
}

}  // namespace tovirel::web
