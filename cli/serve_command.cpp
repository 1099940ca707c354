#include "cli/serve_command.h"

#include <optional>

#include "cli/headless_session.h"
#include "cli/web_command.h"
#include "i18n/i18n.h"
#include "linux/end_signals.h"
#include "linux/event_loop.h"
#include "linux/page_service.h"
#include "linux/rigctl_listener.h"
#include "linux/serial_port.h"
#include "linux/single_instance.h"
#include "rigctl/protocol.h"
#include "rigctl/service.h"
#include "rigctl/service_setting.h"
#include "settings/instance_lock.h"
#include "tuning/text.h"
#include "web/web_setting.h"

namespace tovirel::cli {

std::string serveHelp() { return i18n::text(i18n::Msg::ServeHelp); }

namespace {

struct CommandLine {
    rigctl::ServiceOptions service;
    std::optional<rigctl::ListenOption> web;
    std::optional<std::string> port;
};

std::optional<CommandLine> parse(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (!takePortOption(args, k, line.port) && !rigctl::takeServiceOption(args, k, line.service) &&
            !web::takeWebOption(args, k, line.web)) {
            return std::nullopt;
        }
    }
    return line;
}

// One line each time the channel on show or the power changes, naming the
// client whose request changed it.
class ChangeLog : private SessionObserver {
public:
    ChangeLog(Session& session, std::ostream& out)
        : session_(session), out_(out), channel_(session.state().CurFreq), powerOn_(session.poweredOn()) {
        session_.addObserver(*this);
    }
    ~ChangeLog() override { session_.removeObserver(*this); }
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    // Whose requests are answered now; empty between them.
    std::string client;

private:
    void sessionChanged(const Session& session, const SessionChange&) override {
        const std::string& shown = session.state().CurFreq;
        if (shown != channel_ && !shown.empty()) {
            channel_ = shown;
            const std::string_view megahertz = withoutLeadingSpaces(shown);
            out_ << (client.empty() ? i18n::text(i18n::Msg::ServeChannelChanged, megahertz)
                                    : i18n::text(i18n::Msg::ServeChannelChangedBy, megahertz, client))
                 << std::endl;
        }
        if (session.poweredOn() != powerOn_) {
            powerOn_ = session.poweredOn();
            out_ << i18n::text(powerOn_ ? i18n::Msg::ServePowerOnBy : i18n::Msg::ServePowerOffBy,
                               client.empty() ? "-" : client)
                 << std::endl;
        }
    }

    Session& session_;
    std::ostream& out_;
    std::string channel_;
    bool powerOn_;
};

// The service's journal: who came and went on standard output, who was
// kept out and what was refused on standard error, a line each; who changed
// what, through the change log.
class ClientJournal final : public rigctl::ServiceJournal, public web::TapJournal {
public:
    ClientJournal(std::ostream& out, std::ostream& err, ChangeLog& changes) : out_(out), err_(err), changes_(changes) {}

private:
    void clientTaken(const rigctl::PeerAddress& peer) override {
        out_ << i18n::text(i18n::Msg::ServeClientTaken, peer.text()) << std::endl;
    }
    void clientLeft(const rigctl::PeerAddress& peer) override {
        out_ << i18n::text(i18n::Msg::ServeClientLeft, peer.text()) << std::endl;
    }
    void clientKeptOut(const rigctl::PeerAddress& peer) override {
        err_ << i18n::text(i18n::Msg::ServeClientKeptOut, peer.text()) << std::endl;
    }
    void requestRefused(const rigctl::PeerAddress& peer, std::string_view request, int status) override {
        err_ << i18n::text(i18n::Msg::ServeRequestRefused, peer.text(), rigctl::printableRequest(request), status)
             << std::endl;
    }
    void answering(const rigctl::PeerAddress& peer) override { changes_.client = peer.text(); }
    void answered() override { changes_.client.clear(); }
    void tapping(const rigctl::PeerAddress& peer) override {
        changes_.client = i18n::text(i18n::Msg::ServePageClient, peer.text());
    }
    void tapped() override { changes_.client.clear(); }

    std::ostream& out_;
    std::ostream& err_;
    ChangeLog& changes_;
};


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
    // Loaded first, so that even the usage is told in the Language key's language.
    HeadlessSession tuner(settingsPath, port, err, {&out, &loop});
    const auto line = parse(args);
    if (!line) {
        err << i18n::text(i18n::Msg::ServeUsage) << '\n';
        return kServeBadCommandLine;
    }
    const rigctl::ServiceSetting chosen =
        rigctl::chosenServiceSetting(line->service, {tuner.rigctlSetting(), tuner.rigctlAllowSetting()});
    if (!chosen.problem.empty()) {
        err << chosen.problem << '\n';
        return kServeBadCommandLine;
    }
    // A key that turns the window's service off still leaves it the default place.
    const rigctl::ServiceSetting setting = rigctl::enabledAtDefault(chosen, rigctl::kDefaultPort);
    const rigctl::ServiceSetting webSetting = web::chosenWebSetting(line->web, tuner.webSetting());
    if (!webSetting.problem.empty()) {
        err << webSetting.problem << '\n';
        return kServeBadCommandLine;
    }

    posix::SocketInstanceLock lock(settingsPath);
    if (const auto held = claimFor(lock, settingsPath, err)) return *held;
    const posix::InstanceAnswering answers(lock, loop, {OwnerKind::Serve, [&port] { return port.openPath(); }, {}});
    rigctl::SessionRig rig(tuner.session());
    posix::RigctlListener listener(rig, loop);
    if (const auto reason = listener.listen(setting)) {
        err << "tovirel serve: " << *reason << '\n';
        return kServeCannotListen;
    }
    if (const auto warning = rigctl::openToAnyoneWarning(setting, listener.port())) err << *warning << std::endl;
    std::optional<posix::PageService> page;
    if (webSetting.enabled) {
        page.emplace(web::Station{tuner.session(), [&tuner] { return tuner.portState(); },
                                  [&tuner] { return tuner.label(); }},
                     loop, settingsPath);
        if (const auto reason = page->listen(webSetting)) {
            err << "tovirel serve: " << *reason << '\n';
            return kServeCannotListen;
        }
        tuner.onPortStateChanged([&page] { page->changed(); });
    }
    // The saved channel on show, and on the lines once the port opens: a
    // port missing now is looked for once a second. With no port chosen
    // none is opened, and the sets are answered RPRT -6.
    tuner.session().refresh(tuner.displayChoices());
    const auto chosenPort = tuner.portName(line->port);
    if (!chosenPort) err << i18n::text(i18n::Msg::NoPortChosen) << std::endl;
    const std::string portName = chosenPort.value_or(std::string());
    if (!chosenPort || tuner.openPortAtStart(portName).result != PortOpening::Result::Ready) {
        err << i18n::text(i18n::Msg::ServeWithoutSynthesizer) << std::endl;
    }
    // A log of who came and what they chose (the service's journal).
    ChangeLog changeLog(tuner.session(), out);
    ClientJournal journal(out, err, changeLog);
    listener.tellJournal(journal);
    out << i18n::text(i18n::Msg::ServeListening, rigctl::listenPlace(setting.host, listener.port()),
                      portName.empty() ? "-" : portName)
        << std::endl;
    if (page) {
        page->tellJournal(journal);
        tellPageAddresses(page->addresses(), webSetting.host.beyondLoopback(), out);
    }

    bool ending = false;
    loop.watch(endSignals.fd(), [&ending, &endSignals] {
        endSignals.take();
        ending = true;
    });
    while (!ending && loop.runOnce(-1)) {
    }
    loop.unwatch(endSignals.fd());
    return tuner.save() ? kServeEnded : kServeSettingsNotSaved;
}

}  // namespace tovirel::cli
