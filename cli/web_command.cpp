#include "cli/web_command.h"

#include <unistd.h>

#include <optional>

#include "i18n/i18n.h"
#include "linux/own_names.h"
#include "linux/page_addresses.h"
#include "linux/qr_code.h"
#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "linux/web_token.h"
#include "settings/settings_file.h"
#include "web/web_setting.h"

namespace tovirel::cli {

std::string webHelp() { return i18n::text(i18n::Msg::WebHelp); }

void tellPageAddresses(const std::vector<std::string>& addresses, bool beyondLoopback, std::ostream& out) {
    for (const std::string& address : addresses) out << i18n::text(i18n::Msg::ServePageAt, address) << '\n';
    if (beyondLoopback && !addresses.empty() && isatty(STDOUT_FILENO) == 1) {
        if (const auto code = posix::qrCodeForTerminal(addresses.front())) out << *code;
    }
    out << std::flush;
}

namespace {

struct CommandLine {
    bool renew = false;
    std::optional<net::ListenOption> web;
};

std::optional<CommandLine> parse(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--renew") {
            line.renew = true;
            continue;
        }
        if (!web::takeWebOption(args, k, line.web)) return std::nullopt;
    }
    return line;
}

std::optional<std::string> webKey(const std::string& settingsPath) {
    posix::PosixSettingsStore store(settingsPath);
    return SettingsFile(store, posix::kSettingsFormat).load().web;
}

}  // namespace

int runWebCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                  std::ostream& err) {
    const auto line = parse(args);
    if (!line) {
        err << i18n::text(i18n::Msg::WebUsage) << '\n';
        return kWebBadCommandLine;
    }
    const net::ListenSetting chosen = web::chosenWebSetting(line->web, webKey(settingsPath));
    if (!chosen.problem.empty()) {
        err << chosen.problem << '\n';
        return kWebBadCommandLine;
    }
    const net::ListenSetting setting = net::enabledAtDefault(chosen, web::kDefaultPort);
    posix::TokenFile token(posix::webTokenPath(settingsPath));
    if (line->renew) {
        if (!token.renew()) {
            err << i18n::text(i18n::Msg::WebTokenNotWritten, token.path()) << '\n';
            return kWebTokenNotWritten;
        }
        out << i18n::text(i18n::Msg::WebTokenRenewed) << '\n';
    }
    const posix::MachineNames names;
    const posix::PageAddresses page = posix::pageAddressesFor(setting, token, names);
    if (page.unwritableToken) {
        err << i18n::text(i18n::Msg::WebTokenNotWritten, *page.unwritableToken) << '\n';
        return kWebTokenNotWritten;
    }
    tellPageAddresses(page.addresses, setting.host.beyondLoopback(), out);
    return kWebDone;
}

}  // namespace tovirel::cli
