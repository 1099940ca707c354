#include "cli/tune_command.h"

#include "cli/headless_session.h"
#include "i18n/i18n.h"
#include "linux/port_catalog.h"
#include "linux/serial_port.h"
#include "linux/single_instance.h"

namespace tovirel::cli {

std::string tuneHelp() { return i18n::text(i18n::Msg::TuneHelp); }

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// MHz with at least two decimals, as the channel buttons write them.
std::string megahertz(std::int64_t hz) {
    std::string decimals = std::to_string(1'000'000 + hz % 1'000'000).substr(1);
    while (decimals.size() > 2 && decimals.back() == '0') decimals.pop_back();
    return std::to_string(hz / 1'000'000) + "." + decimals;
}

std::string segmentRanges() {
    std::string ranges;
    for (BandNumber band : kBandsLowToHigh) {
        const auto range = bandRange(band);
        if (!ranges.empty()) ranges += ", ";
        ranges += megahertz(range->lowHz) + "…" + megahertz(range->highHz);
    }
    return ranges;
}

struct CommandLine {
    std::string frequency;
    std::optional<std::string> port;
};

std::optional<CommandLine> parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool haveFrequency = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (takePortOption(args, k, line.port)) continue;
        if (haveFrequency || args[k].starts_with("-")) return std::nullopt;
        line.frequency = args[k];
        haveFrequency = true;
    }
    if (!haveFrequency) return std::nullopt;
    return line;
}

}  // namespace

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err) {
    posix::PosixSerialPort port;
    const auto portOwner = [&settingsPath](const std::string& portName) -> std::optional<SettingsOwner> {
        auto owner = posix::SocketInstanceLock(settingsPath).owner();
        if (owner && posix::samePort(owner->port, portName)) return owner;
        return std::nullopt;
    };
    return runTuneCommand(args, settingsPath, out, err, port, [] { return posix::serialPortNames(); }, portOwner);
}

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, SerialPort& port, const PortLister& listPorts,
                   const PortOwner& portOwner) {
    const auto line = parse(args);
    if (!line) {
        err << i18n::text(i18n::Msg::TuneUsage) << '\n';
        return kTuneBadCommandLine;
    }
    const auto hz = megahertzTextHz(line->frequency);
    const auto choice = hz ? channelForFrequency(*hz) : std::nullopt;
    if (!choice) {
        err << i18n::text(i18n::Msg::TuneNoSuchChannel, line->frequency, segmentRanges()) << '\n';
        return kTuneNoSuchChannel;
    }
    HeadlessSession tuner(settingsPath, port, err);
    const std::string portName = tuner.portName(line->port, listPorts);
    // Asked before opening: the holder's lock on the port would only say "busy".
    if (const auto owner = portOwner && !portName.empty() ? portOwner(portName) : std::nullopt) {
        err << (owner->kind == OwnerKind::Window ? i18n::text(i18n::Msg::TunePortHeldByWindow, portName)
                                                  : i18n::text(i18n::Msg::TunePortHeldByServe, portName, owner->processId))
            << '\n';
        return kTunePortNotOpened;
    }
    if (const int status = openingStatus(tuner.openPort(portName)); status != kTuneSent) return status;
    // As the band's and then the channel's button would, with one word.
    tuner.session().state().Band = choice->band;
    if (!tuner.session().selectChannel(choice->channel, tuner.displayChoices())) {
        return tuner.portLost() ? kTunePortNotOpened : kTuneBreakRefused;
    }
    const std::string_view channel = trimmed(tuner.session().displayText());
    const std::string& word = tuner.session().state().CurWord;
    if (tuner.session().dialFrequencyHz() == hz) {
        out << i18n::text(i18n::Msg::TuneSent, channel, portName, word) << '\n';
    } else {
        out << i18n::text(i18n::Msg::TuneSentOffCentre, line->frequency, channel, portName, word) << '\n';
    }
    return tuner.save() ? kTuneSent : kTuneSettingsNotSaved;
}

}  // namespace tovirel::cli
