#include "web/terminal_qr.h"

#include <gtest/gtest.h>

namespace tovirel::web {
namespace {

TEST(TerminalQrCode, TwoRowsALineBlackOnWhiteInsideTheQuietZone) {
    // A 2 x 2 code: dark, light / light, dark.
    const std::string lines = terminalQrCode(2, [](int x, int y) { return x == y; });
    const std::string quiet = "\x1b[30;47m" + std::string(10, ' ') + "\x1b[0m\n";
    const std::string middle = "\x1b[30;47m    \u2580\u2584    \x1b[0m\n";
    EXPECT_EQ(lines, quiet + quiet + middle + quiet + quiet);
}

}  // namespace
}  // namespace tovirel::web
