#include "linux/tune_command.h"

#include <cctype>

#include "linux/headless_session.h"
#include "linux/port_catalog.h"
#include "linux/serial_port.h"
#include "linux/settings_location.h"

namespace tovirel::posix {

const std::string_view kTuneHelp =
    "  tovirel tune ЧАСТОТА [--port ПУТЬ]\n"
    "      Настроить синтезатор на канал без окна: ЧАСТОТА в МГц, как на кнопке канала\n"
    "      (7.16, 14.02, 3.80; можно 7,16 или 7.160). Порт - ПУТЬ (/dev/ttyUSB0 или ttyUSB0),\n"
    "      иначе сохранённый в настройках. Диапазон и канал сохраняются для окна.\n"
    "      Коды выхода: 0 - слово отправлено; 2 - неверная командная строка;\n"
    "      3 - такого канала нет; 4 - порт отсутствует, занят или нет доступа;\n"
    "      5 - порт не настраивается; 6 - адаптер не может тактировать синтезатор;\n"
    "      7 - настройки не записаны (слово отправлено).\n";

namespace {

constexpr BandNumber kBands[] = {kBand80, kBand40, kBand20};
constexpr std::string_view kUsage = "Использование: tovirel tune ЧАСТОТА [--port ПУТЬ]";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// A frequency in MHz as whole kHz; more decimals are allowed only as zeros.
std::optional<long> kilohertzOf(std::string_view text) {
    const auto separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view decimals = separator == std::string_view::npos ? "" : text.substr(separator + 1);
    const auto allDigits = [](std::string_view digits) {
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
        return true;
    };
    if (whole.empty() || whole.size() > 3 || !allDigits(whole) || !allDigits(decimals)) return std::nullopt;
    if (separator != std::string_view::npos && decimals.empty()) return std::nullopt;
    long kilohertz = std::stol(std::string(whole)) * 1000;
    long scale = 100;
    for (std::size_t k = 0; k < decimals.size(); ++k, scale /= 10) {
        const long digit = decimals[k] - '0';
        if (scale == 0 && digit != 0) return std::nullopt;
        kilohertz += digit * scale;
    }
    return kilohertz;
}

std::string channelRanges() {
    std::string ranges;
    for (BandNumber band : kBands) {
        const auto captions = bandCaptions(band);
        if (!ranges.empty()) ranges += ", ";
        ranges += std::string(captions->front()) + "…" + std::string(captions->back());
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
        const std::string& arg = args[k];
        if (arg == "--port" && k + 1 < args.size()) {
            line.port = args[++k];
        } else if (arg.rfind("--port=", 0) == 0) {
            line.port = arg.substr(7);
        } else if (!haveFrequency && arg.rfind("-", 0) != 0) {
            line.frequency = arg;
            haveFrequency = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveFrequency) return std::nullopt;
    return line;
}

// The command opens the port itself; the link only reports line faults.
struct PortMessages : PortView {
    std::vector<std::string> messages;

    std::string portBoxText() const override { return {}; }
    void setPortLabel(std::string_view, bool) override {}
    void setPortNotOpenVisible(bool) override {}
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
};

// As the band's and then the channel's button would, with one word.
bool tune(HeadlessSession& tuner, const PortMessages& messages, const ChannelChoice& choice, std::ostream& err) {
    tuner.session().state().Band = choice.band;
    tuner.session().selectChannel(choice.channel, tuner.displayChoices());
    for (const std::string& message : messages.messages) err << message << '\n';
    return messages.messages.empty();
}

int openPort(SerialPort& port, const std::string& portName, std::ostream& err) {
    const PortOpening opening = port.open(portName);
    if (opening.result == PortOpening::Result::Ready) return kTuneSent;
    err << (opening.message.empty() ? missingPortMessage(portName) : opening.message) << '\n';
    return opening.result == PortOpening::Result::NotConfigured ? kTunePortNotConfigured : kTunePortNotOpened;
}

}  // namespace

std::optional<ChannelChoice> channelForFrequency(std::string_view text) {
    const auto wanted = kilohertzOf(text);
    if (!wanted) return std::nullopt;
    for (BandNumber band : kBands) {
        for (int channel = 1; channel <= kChannelsPerBand; ++channel) {
            const auto entry = planLookup(band, *channelCodeFor(band, channel));
            if (kilohertzOf(trimmed(entry->freqText)) == wanted) return ChannelChoice{band, channel};
        }
    }
    return std::nullopt;
}

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err) {
    PosixSerialPort port;
    return runTuneCommand(args, settingsPath, out, err, port, [] { return serialPortNames(); });
}

int runTuneCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, SerialPort& port, const PortLister& listPorts) {
    const auto line = parse(args);
    if (!line) {
        err << kUsage << '\n';
        return kTuneBadCommandLine;
    }
    const auto choice = channelForFrequency(line->frequency);
    if (!choice) {
        err << line->frequency << ": такого канала нет. Каналы (МГц): " << channelRanges() << ", через 0.04.\n";
        return kTuneNoSuchChannel;
    }
    PortMessages messages;
    HeadlessSession tuner(settingsPath, port, messages);
    const std::string portName = line->port ? *line->port : tuner.savedPortName(listPorts);
    if (const int status = openPort(port, portName, err); status != kTuneSent) return status;
    if (!tune(tuner, messages, *choice, err)) return kTuneBreakRefused;
    out << trimmed(tuner.session().displayText()) << " МГц: порт " << portName << ", слово "
        << tuner.session().state().CurWord << '\n';
    return tuner.save(err) ? kTuneSent : kTuneSettingsNotSaved;
}

}  // namespace tovirel::posix
