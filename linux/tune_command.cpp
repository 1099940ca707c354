#include "linux/tune_command.h"

#include <cctype>
#include <filesystem>

#include "linux/port_catalog.h"
#include "linux/serial_port.h"
#include "linux/settings_store.h"
#include "settings/settings_file.h"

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

// A first run finds no settings folder yet; like any XDG program, make it
// the user's own.
void makeFolderFor(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    if (folder.empty() || !fs::create_directories(folder, error)) return;
    fs::permissions(folder, fs::perms::owner_all, error);
}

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
    int crystal = -1;
    int separator = 0;
    std::string labelText;

    int portIndex() const override { return port; }
    void setPortIndex(int index) override { port = index; }
    int crystalIndex() const override { return crystal; }
    void setCrystalIndex(int index) override { crystal = index; }
    int separatorIndex() const override { return separator; }
    void setSeparatorIndex(int index) override { separator = index; }
    std::string label() const override { return labelText; }
    void setLabel(std::string_view text) override { labelText = text; }
};

// What a refresh would show, without a window.
struct HeadlessTunerView : TunerView {
    const SavedChoices& saved;
    std::string display;
    std::string power{kPowerOffCaption};

    explicit HeadlessTunerView(const SavedChoices& choices) : saved(choices) {}

    std::string crystalText() const override {
        if (saved.crystal < 0 || static_cast<std::size_t>(saved.crystal) >= kCrystalChoices.size()) return {};
        return std::string(kCrystalChoices[static_cast<std::size_t>(saved.crystal)]);
    }
    int separatorIndex() const override { return saved.separator; }
    void setChannelCaption(int, std::string_view) override {}
    void setChannelEnabled(int, bool) override {}
    void setBandEnabled(BandNumber, bool) override {}
    void setDisplayText(std::string_view text) override { display = text; }
    std::string displayText() const override { return display; }
    std::string powerCaption() const override { return power; }
    void setPowerCaption(std::string_view caption) override { power = caption; }
};

// No display, so nothing to place the text on.
struct NoClipboard : Clipboard {
    void setText(std::string_view) override {}
};

// The command opens the port itself; the link only reports line faults.
struct PortMessages : PortView {
    std::vector<std::string> messages;

    std::string portBoxText() const override { return {}; }
    void setPortLabel(std::string_view, bool) override {}
    void setPortNotOpenVisible(bool) override {}
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
};

// The window's parts the command needs, loaded from the settings file.
class HeadlessTuner {
public:
    HeadlessTuner(const std::string& settingsPath, SerialPort& port)
        : settingsPath_(settingsPath),
          store_(settingsPath),
          view_(saved_),
          link_(port, messages_),
          tuner_(view_, clipboard_, link_),
          settings_(store_, tuner_.state(), saved_) {
        settings_.load();
    }

    // The window's choice from its port box, which lists the ports present.
    std::string savedPortName(const PortLister& listPorts) const {
        if (saved_.port < 0) return {};
        const std::vector<std::string> names = listPorts();
        const auto index = static_cast<std::size_t>(saved_.port);
        return index < names.size() ? names[index] : std::string();
    }

    // As the band's and then the channel's button would, with one word.
    bool tune(const ChannelChoice& choice, std::ostream& err) {
        tuner_.state().Band = choice.band;
        tuner_.channelButtonClick(choice.channel);
        for (const std::string& message : messages_.messages) err << message << '\n';
        return messages_.messages.empty();
    }

    std::string_view shownFrequency() const { return trimmed(view_.display); }
    const std::string& word() const { return tuner_.state().CurWord; }

    bool save(std::ostream& err) {
        makeFolderFor(settingsPath_);
        try {
            settings_.save();
            return true;
        } catch (const SettingsWriteError& error) {
            err << error.what() << ".\n";
            return false;
        }
    }

private:
    std::string settingsPath_;
    PosixSettingsStore store_;
    SavedChoices saved_;
    HeadlessTunerView view_;
    NoClipboard clipboard_;
    PortMessages messages_;
    SerialLink link_;
    Tuner tuner_;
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
