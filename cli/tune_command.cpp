#include "cli/tune_command.h"

#include <algorithm>

#include "cli/command_station.h"
#include "i18n/i18n.h"
#include "linux/serial_port.h"
#include "linux/single_instance.h"
#include "tuning/text.h"

namespace tovirel::cli {

std::string tuneHelp() { return i18n::text(i18n::Msg::TuneHelp); }

namespace {

// MHz with at least two decimals, as the channel buttons write them.
std::string megahertz(std::int64_t hz, char separator) {
    std::string decimals = std::to_string(1'000'000 + hz % 1'000'000).substr(1);
    while (decimals.size() > 2 && decimals.back() == '0') decimals.pop_back();
    return std::to_string(hz / 1'000'000) + separator + decimals;
}

std::string segmentRanges(char separator) {
    std::string ranges;
    for (BandNumber band : kBandsLowToHigh) {
        const auto range = bandRange(band);
        if (!ranges.empty()) ranges += ", ";
        ranges += megahertz(range->lowHz, separator) + "…" + megahertz(range->highHz, separator);
    }
    return ranges;
}

// The frequency as typed, with the separator the channel is shown with.
std::string withSeparator(std::string typed, char separator) {
    std::replace_if(typed.begin(), typed.end(), [](char c) { return c == '.' || c == ','; }, separator);
    return typed;
}

// A frequency a logger shows in hertz (7074000) or kilohertz (7074) that
// lies in a channel's segment when read so.
std::optional<std::int64_t> hertzOrKilohertz(std::string_view text) {
    for (FrequencyUnit unit : {FrequencyUnit::Hertz, FrequencyUnit::Kilohertz}) {
        const auto hz = typedFrequencyHz(text, unit);
        if (hz && channelForFrequency(*hz)) return hz;
    }
    return std::nullopt;
}

// A frequency no channel takes: in other units it is a usage error, as is
// anything but a number; in MHz, outside every segment.
int refuseFrequency(const std::string& typed, bool inMegahertz, char separator, std::ostream& err) {
    if (const auto hz = hertzOrKilohertz(typed)) {
        err << i18n::text(i18n::Msg::TuneFrequencyInMegahertz, typed, megahertz(*hz, separator)) << '\n';
        return kTuneBadCommandLine;
    }
    if (!inMegahertz) {
        err << i18n::text(i18n::Msg::TuneNotAFrequency, typed) << '\n' << i18n::text(i18n::Msg::TuneUsage) << '\n';
        return kTuneBadCommandLine;
    }
    err << i18n::text(i18n::Msg::TuneNoSuchChannel, withSeparator(typed, separator), segmentRanges(separator)) << '\n';
    return kTuneNoSuchChannel;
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
    const TuneCommandSystem system{
        port,
        [&settingsPath] { return posix::SocketInstanceLock(settingsPath).owner(); },
        posix::samePort,
    };
    return runTuneCommand(args, settingsPath, out, err, system);
}

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, const TuneCommandSystem& system) {
    const auto line = parse(args);
    if (!line) {
        err << i18n::text(i18n::Msg::TuneUsage) << '\n';
        return kTuneBadCommandLine;
    }
    CommandStation station(settingsPath, system.port, err);
    const char separator = decimalSeparator(station->settings().separatorIndex);
    const auto hz = megahertzTextHz(line->frequency);
    const auto choice = hz ? channelForFrequency(*hz) : std::nullopt;
    if (!choice) return refuseFrequency(line->frequency, hz.has_value(), separator, err);
    const auto portName = station->portNamed(line->port);
    if (!portName) {
        err << i18n::text(i18n::Msg::NoPortChosen) << '\n';
        return kTunePortNotOpened;
    }
    // Asked before opening: the holder's lock on the port would only say "busy".
    if (const auto owner = system.owner && !portName->empty() ? system.owner() : std::nullopt;
        owner && system.sameDevice(owner->port, *portName)) {
        err << (owner->kind == OwnerKind::Window ? i18n::text(i18n::Msg::TunePortHeldByWindow, *portName)
                                                  : i18n::text(i18n::Msg::TunePortHeldByServe, *portName, owner->processId))
            << '\n';
        return kTunePortNotOpened;
    }
    if (const int status = openingStatus(station->openPort(*portName)); status != kTuneSent) return status;
    // As the band's and then the channel's button would, with one word.
    Session& session = station->session();
    session.state().Band = choice->band;
    if (!session.selectChannel(choice->channel)) {
        return station->lastLineProblem() == LineProblem::Kind::BreakRefused ? kTuneBreakRefused : kTunePortNotOpened;
    }
    const std::string_view channel = withoutLeadingSpaces(session.displayText());
    const std::string& word = session.state().CurWord;
    if (session.dialFrequencyHz() == hz) {
        out << i18n::text(i18n::Msg::TuneSent, channel, *portName, word) << '\n';
    } else {
        out << i18n::text(i18n::Msg::TuneSentOffCentre, withSeparator(line->frequency, separator), channel, *portName,
                          word)
            << '\n';
    }
    return station.save() ? kTuneSent : kTuneSettingsNotSaved;
}

}  // namespace tovirel::cli
