#include "linux/qr_code.h"

#include <qrencode.h>

#include <memory>

#include "web/terminal_qr.h"

namespace tovirel::posix {

std::optional<std::string> qrCodeForTerminal(std::string_view text) {
    const std::string terminated(text);
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) return std::nullopt;
    const int width = code->width;
    // The lowest bit of each module's byte is its colour: 1 dark.
    return web::terminalQrCode(width, [&code, width](int x, int y) { return (code->data[y * width + x] & 1) != 0; });
}

}  // namespace tovirel::posix
