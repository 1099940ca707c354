// The Linux program: the command line first, with no display needed, then
// the main window on the X display, from its module.
#include <unistd.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/port_command.h"
#include "cli/serve_command.h"
#include "cli/tune_command.h"
#include "cli/web_command.h"
#include "i18n/i18n.h"
#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "linux/standard_streams.h"
#include "linux/system_language.h"
#include "linux/window_module.h"
#include "rigctl/service_setting.h"
#include "ui/controls.h"
#include "web/web_setting.h"

namespace {

using namespace tovirel;

std::string executablePath(const char* argv0) {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return argv0 == nullptr ? "tovirel" : argv0;
    path.resize(static_cast<std::size_t>(length));
    return path;
}

void printHelp(std::ostream& out) {
    out << i18n::text(i18n::Msg::WindowHelp) << cli::tuneHelp() << cli::serveHelp() << cli::portHelp()
        << cli::webHelp()
        << i18n::text(i18n::Msg::HelpAndVersionHelp)
        << i18n::text(i18n::Msg::SettingsPlace, posix::settingsLocation()) << '\n';
}

int unknownOption(const std::string& option) {
    posix::standardError() << i18n::text(i18n::Msg::UnknownOption, option) << '\n';
    return 2;
}

// How many words from the first are the window's options: the service's
// and the page's.
std::size_t takeWindowOptions(const std::vector<std::string>& args, station::ServiceRequest& options) {
    std::size_t at = 0;
    while (at < args.size() &&
           (rigctl::takeServiceOption(args, at, options.rigctl) || web::takeWebOption(args, at, options.web))) {
        ++at;
    }
    return at;
}

using Command = int (*)(const std::vector<std::string>&, const std::string&, std::ostream&, std::ostream&);

const std::pair<std::string_view, Command> kCommands[] = {
    {"tune", cli::runTuneCommand},
    {"serve", cli::runServeCommand},
    {"port", cli::runPortCommand},
    {"web", cli::runWebCommand},
};

}  // namespace

int main(int argc, char** argv) {
    i18n::setSystemLanguage(posix::systemLanguage());
    // Before anything is said: even a wrong command line is told in the
    // Language key's language.
    chooseStoredLanguage(posix::PosixSettingsStore(posix::settingsLocation()));
    const std::vector<std::string> args(argv + 1, argv + argc);
    station::ServiceRequest options;
    const std::size_t windowOptions = takeWindowOptions(args, options);
    if (windowOptions == args.size()) return posix::runWindowFromModule(ui::applicationTitle(executablePath(argv[0])), options);
    if (windowOptions > 0) return unknownOption(args[windowOptions]);
    const std::string& command = args.front();
    if (command == "--help" || command == "-h") {
        printHelp(posix::standardOutput());
        return 0;
    }
    if (command == "--version") {
        posix::standardOutput() << "tovirel " << TOVIREL_VERSION << "\n";
        return 0;
    }
    for (const auto& [name, run] : kCommands) {
        if (command != name) continue;
        return run({args.begin() + 1, args.end()}, posix::settingsLocation(), posix::standardOutput(),
                   posix::standardError());
    }
    return unknownOption(command);
}
