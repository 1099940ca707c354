#include "cli/serve_command.h"

#include <optional>

#include "cli/command_station.h"
#include "cli/web_command.h"
#include "i18n/i18n.h"
#include "linux/end_signals.h"
#include "linux/event_loop.h"
#include "linux/service_makers.h"
#include "linux/serial_port.h"
#include "linux/single_instance.h"
#include "rigctl/service_setting.h"
#include "settings/instance_lock.h"
#include "station/journal.h"
#include "station/station.h"
#include "web/web_setting.h"

namespace tovirel::cli {

std::string serveHelp() { return i18n::text(i18n::Msg::ServeHelp); }

namespace {

struct CommandLine {
    station::ServiceRequest services;
    std::optional<std::string> port;
};

std::optional<CommandLine> parse(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (!takePortOption(args, k, line.port) && !rigctl::takeServiceOption(args, k, line.services.rigctl) &&
            !web::takeWebOption(args, k, line.services.web)) {
            return std::nullopt;
        }
    }
    return line;
}

// Claims the settings file before the address, so that a second service on
// the same file hears who holds it rather than that the address is taken.
// The status to end with when another program of this user holds it.
std::optional<int> claimFor(posix::SocketInstanceLock& lock, const std::string& settingsPath, std::ostream& err) {
    const ClaimOutcome claim = claimSettings(lock, OwnerKind::Serve, posix::claimRetries());
    if (claim.result == ClaimOutcome::Result::HeldByStranger) {
        err << i18n::text(i18n::Msg::InstanceNameTaken, settingsPath) << std::endl;
    }
    if (claim.result != ClaimOutcome::Result::HeldByOwner) return std::nullopt;
    const auto message = claim.owner->kind == OwnerKind::Window ? i18n::Msg::ServeSettingsHeldByWindow
                                                                 : i18n::Msg::SettingsHeldByServe;
    err << i18n::text(message, settingsPath, claim.owner->processId) << '\n';
    return kServeSettingsHeld;
}

}  // namespace

int runServeCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                    std::ostream& err) {
    const posix::EndSignals endSignals;
    posix::PollLoop loop;
    posix::PosixSerialPort port(&loop);
    station::StreamJournal journal(out, err);
    // Loaded first, so that even the usage is told in the Language key's language.
    CommandStation station(settingsPath, port, err, &loop);
    const auto line = parse(args);
    if (!line) {
        err << i18n::text(i18n::Msg::ServeUsage) << '\n';
        return kServeBadCommandLine;
    }
    if (!station->chooseServices(line->services, station::ServiceRole::Unattended, posix::serviceMakers(loop, settingsPath))) {
        return kServeBadCommandLine;
    }
    posix::SocketInstanceLock lock(settingsPath);
    if (const auto held = claimFor(lock, settingsPath, err)) return *held;
    const posix::InstanceAnswering answers(lock, loop, {OwnerKind::Serve, [&port] { return port.openPath(); }, {}});
    if (!station->startServices()) return kServeCannotListen;
    // The saved channel on show, and on the lines once the port opens: a
    // port missing now is looked for once a second. With no port chosen
    // none is opened, and the sets are answered RPRT -6.
    station->session().refresh();
    const auto chosenPort = station->portNamed(line->port);
    if (!chosenPort) err << i18n::text(i18n::Msg::NoPortChosen) << std::endl;
    if (!chosenPort || station->openPortAtStart(*chosenPort).result != PortOpening::Result::Ready) {
        err << i18n::text(i18n::Msg::ServeWithoutSynthesizer) << std::endl;
    }
    station->tellJournal(journal);
    tellPageAddresses(station->pageAddresses(), station->pageBeyondLoopback(), out);

    bool ending = false;
    loop.watch(endSignals.fd(), [&ending, &endSignals] {
        endSignals.take();
        ending = true;
    });
    while (!ending && loop.runOnce(-1)) {
    }
    loop.unwatch(endSignals.fd());
    return station.save() ? kServeEnded : kServeSettingsNotSaved;
}

}  // namespace tovirel::cli
