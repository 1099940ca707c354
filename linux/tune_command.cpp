#include "linux/tune_command.h"

#include <cctype>

#include "linux/port_catalog.h"
#include "linux/serial_port.h"
#include "linux/settings_location.h"
#include "linux/settings_store.h"
#include "settings/settings_file.h"
#include "tuning/session.h"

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

// The saved choices the command reads and writes back unchanged.
struct SavedChoices : SettingsView {
    int port = -1;
    std::string portPath;
    int crystal = -1;
    int separator = 0;
    std::string labelText;

    int portIndex() const override { return port; }
    void setPortIndex(int index) override { port = index; }
    std::string portText() const override { return portPath; }
    void setPortText(std::string_view text) override { portPath = text; }
    int crystalIndex() const override { return crystal; }
    void setCrystalIndex(int index) override { crystal = index; }
    int separatorIndex() const override { return separator; }
    void setSeparatorIndex(int index) override { separator = index; }
    std::string label() const override { return labelText; }
    void setLabel(std::string_view text) override { labelText = text; }

    DisplayChoices displayChoices() const {
        const bool crystalChosen = crystal >= 0 && static_cast<std::size_t>(crystal) < kCrystalChoices.size();
        return {crystalChosen ? std::string(kCrystalChoices[static_cast<std::size_t>(crystal)]) : std::string(),
                separator};
    }
};

// The command opens the port itself; the link only reports line faults.
struct PortMessages : PortView {
    std::vector<std::string> messages;

    std::string portBoxText() const override { return {}; }
    void setPortLabel(std::string_view, bool) override {}
    void setPortNotOpenVisible(bool) override {}
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
};

// The window's session without the window, loaded from the settings file.
class HeadlessTuner {
public:
    HeadlessTuner(const std::string& settingsPath, SerialPort& port)
        : store_(settingsPath),
          link_(port, messages_),
          session_(link_),
          settings_(store_, session_.state(), saved_, kSettingsFormat) {
        settings_.load();
    }

    // The port the window last used: its path, or for a file written before
    // paths were kept, its place in the list of the ports present.
    std::string savedPortName(const PortLister& listPorts) const {
        if (!saved_.portPath.empty()) return saved_.portPath;
        if (saved_.port < 0) return {};
        const std::vector<std::string> names = listPorts();
        const auto index = static_cast<std::size_t>(saved_.port);
        return index < names.size() ? names[index] : std::string();
    }

    // As the band's and then the channel's button would, with one word.
    bool tune(const ChannelChoice& choice, std::ostream& err) {
        session_.state().Band = choice.band;
        session_.selectChannel(choice.channel, saved_.displayChoices());
        for (const std::string& message : messages_.messages) err << message << '\n';
        return messages_.messages.empty();
    }

    std::string_view shownFrequency() const { return trimmed(session_.displayText()); }
    const std::string& word() const { return session_.state().CurWord; }

    bool save(std::ostream& err) {
        try {
            settings_.save();
            return true;
        } catch (const SettingsWriteError& error) {
            err << error.what() << ".\n";
            return false;
        }
    }

private:
    PosixSettingsStore store_;
    SavedChoices saved_;
    PortMessages messages_;
    SerialLink link_;
    Session session_;
    SettingsFile settings_;
};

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
    HeadlessTuner tuner(settingsPath, port);
    const std::string portName = line->port ? *line->port : tuner.savedPortName(listPorts);
    if (const int status = openPort(port, portName, err); status != kTuneSent) return status;
    if (!tuner.tune(*choice, err)) return kTuneBreakRefused;
    out << tuner.shownFrequency() << " МГц: порт " << portName << ", слово " << tuner.word() << '\n';
    return tuner.save(err) ? kTuneSent : kTuneSettingsNotSaved;
}

}  // namespace tovirel::posix
