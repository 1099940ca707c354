#include "cli/tune_command.h"

#include "cli/headless_session.h"
#include "linux/port_catalog.h"
#include "linux/serial_port.h"
#include "linux/single_instance.h"

namespace tovirel::cli {

const std::string_view kTuneHelp =
    "  tovirel tune ЧАСТОТА [--port ПУТЬ]\n"
    "      Настроить синтезатор на канал без окна: ЧАСТОТА в МГц (7.16, 7.074, 14,1) выбирает\n"
    "      канал, в полосе которого лежит: от 20 кГц ниже середины канала до 20 кГц выше,\n"
    "      как у службы частоты. Порт - ПУТЬ (/dev/ttyUSB0 или ttyUSB0), иначе сохранённый\n"
    "      в настройках. Диапазон и канал сохраняются для окна.\n"
    "      Коды выхода: 0 - слово отправлено; 2 - неверная командная строка;\n"
    "      3 - частота вне полос каналов; 4 - порт отсутствует, занят, не последовательный\n"
    "      или нет доступа; 5 - порт не настраивается; 6 - адаптер не может тактировать\n"
    "      синтезатор; 7 - настройки не записаны (слово отправлено).\n";

namespace {

constexpr std::string_view kUsage = "Использование: tovirel tune ЧАСТОТА [--port ПУТЬ]";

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

int statusOf(const PortOpening& opening) {
    switch (opening.result) {
        case PortOpening::Result::Ready: return kTuneSent;
        case PortOpening::Result::NotConfigured: return kTunePortNotConfigured;
        case PortOpening::Result::NotOpened: break;
    }
    return kTunePortNotOpened;
}

}  // namespace

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err) {
    posix::PosixSerialPort port;
    const auto windowHolds = [&settingsPath](const std::string& portName) {
        const auto held = posix::portHeldByWindow(settingsPath);
        return held && posix::samePort(*held, portName);
    };
    return runTuneCommand(args, settingsPath, out, err, port, [] { return posix::serialPortNames(); }, windowHolds);
}

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, SerialPort& port, const PortLister& listPorts,
                   const WindowHoldsPort& windowHolds) {
    const auto line = parse(args);
    if (!line) {
        err << kUsage << '\n';
        return kTuneBadCommandLine;
    }
    const auto hz = megahertzTextHz(line->frequency);
    const auto choice = hz ? channelForFrequency(*hz) : std::nullopt;
    if (!choice) {
        err << line->frequency
            << ": такого канала нет. Частота в МГц выбирает канал, в полосе которого лежит: от 20 кГц ниже"
               " середины канала до 20 кГц выше, не включая. Полосы: "
            << segmentRanges() << ".\n";
        return kTuneNoSuchChannel;
    }
    HeadlessSession tuner(settingsPath, port, err);
    const std::string portName = tuner.portName(line->port, listPorts);
    // Asked before opening: the window's lock would only say "busy".
    if (windowHolds && !portName.empty() && windowHolds(portName)) {
        err << "Порт " << portName << " занят окном Tovirel: выберите канал в окне или закройте его.\n";
        return kTunePortNotOpened;
    }
    if (const int status = statusOf(tuner.openPort(portName)); status != kTuneSent) return status;
    // As the band's and then the channel's button would, with one word.
    tuner.session().state().Band = choice->band;
    if (!tuner.session().selectChannel(choice->channel, tuner.displayChoices())) {
        return tuner.portLost() ? kTunePortNotOpened : kTuneBreakRefused;
    }
    const auto centre = tuner.session().dialFrequencyHz();
    if (centre != hz) out << line->frequency << " МГц → канал ";
    out << trimmed(tuner.session().displayText()) << " МГц: порт " << portName << ", слово "
        << tuner.session().state().CurWord << '\n';
    return tuner.save() ? kTuneSent : kTuneSettingsNotSaved;
}

}  // namespace tovirel::cli
