#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tovirel::cli {

// Exit statuses of `tovirel web`.
enum WebStatus : int {
    kWebDone = 0,
    kWebBadCommandLine = 2,
    kWebTokenNotWritten = 7,
};

// The lines `tovirel --help` shows for the command.
std::string webHelp();

// The page's addresses a line each; beyond loopback, a QR code of the
// first for a phone's camera, when a person reads the terminal.
void tellPageAddresses(const std::vector<std::string>& addresses, bool beyondLoopback, std::ostream& out);

// `tovirel web [--renew] [--web[=PORT|ADDRESS:PORT]]`; args are those after
// "web". Prints where the page of `tovirel serve --web` (or of the window)
// opens, with its token beyond loopback and a QR code for a terminal; with
// --renew a new token first, which shuts out every phone until it opens
// the new address.
int runWebCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                  std::ostream& err);

}  // namespace tovirel::cli
