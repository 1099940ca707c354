#pragma once

#include <functional>
#include <string>

namespace tovirel::web {

// A QR code's modules as terminal lines, two rows of modules a line in
// Unicode half blocks, black on white whatever the terminal's colours (ANSI
// SGR), with the quiet zone of four modules around it.
std::string terminalQrCode(int width, const std::function<bool(int x, int y)>& dark);

}  // namespace tovirel::web
