#include "linux/serve_command.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#include "linux/headless_session.h"
#include "linux/port_catalog.h"
#include "linux/quit_signals.h"
#include "linux/rigctl_listener.h"
#include "linux/serial_port.h"
#include "rigctl/protocol.h"

namespace tovirel::posix {

const std::string_view kServeHelp =
    "  tovirel serve [--rigctl[=ПОРТ]] [--port ПУТЬ]\n"
    "      Служба частоты без окна (протокол rigctld, в Hamlib - модель 2 «NET rigctl»):\n"
    "      программы журнала и цифровых видов связи читают частоту и выбирают канал.\n"
    "      ПОРТ - номер TCP-порта на 127.0.0.1 или АДРЕС:ПОРТ; иначе ключ Rigctl из\n"
    "      настроек, иначе 4532. Синтезатор - на порту ПУТЬ или сохранённом; без порта\n"
    "      служба всё равно отвечает. Ctrl+C или SIGTERM - выход с сохранением канала.\n"
    "      Коды выхода: 0 - завершена сигналом; 2 - неверная командная строка или адрес;\n"
    "      7 - настройки не записаны; 8 - адрес занят или недоступен.\n";

namespace {

constexpr std::string_view kUsage = "Использование: tovirel serve [--rigctl[=ПОРТ]] [--port ПУТЬ]";

struct CommandLine {
    std::optional<std::string> rigctl;
    std::optional<std::string> port;
};

std::optional<CommandLine> parse(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (auto rigctl = rigctlOptionText(arg)) {
            line.rigctl = std::move(rigctl);
        } else if (arg == "--port" && k + 1 < args.size()) {
            line.port = args[++k];
        } else if (arg.rfind("--port=", 0) == 0) {
            line.port = arg.substr(7);
        } else {
            return std::nullopt;
        }
    }
    return line;
}

// Port problems go to stderr while the service goes on.
struct PortMessages : PortView {
    explicit PortMessages(std::ostream& err) : err_(err) {}

    std::string portBoxText() const override { return {}; }
    void setPortLabel(std::string_view, bool) override {}
    void setPortNotOpenVisible(bool) override {}
    void showMessage(std::string_view text) override { err_ << text << std::endl; }

private:
    std::ostream& err_;
};

// The end signals arrive as input on a descriptor the loop watches, so the
// service always stops between two commands. Blocked while it lives.
class EndSignals {
public:
    EndSignals() {
        sigemptyset(&signals_);
        for (int signal : kEndSignals) sigaddset(&signals_, signal);
        sigprocmask(SIG_BLOCK, &signals_, &previous_);
        fd_ = signalfd(-1, &signals_, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~EndSignals() {
        if (fd_ >= 0) close(fd_);
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    int fd() const { return fd_; }
    // Takes the signal, which would otherwise kill the program once unblocked.
    void take() const {
        signalfd_siginfo info{};
        while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
    }

private:
    sigset_t signals_{};
    sigset_t previous_{};
    int fd_ = -1;
};

void openPort(SerialPort& port, const std::string& portName, std::ostream& err) {
    const PortOpening opening = port.open(portName);
    if (opening.result == PortOpening::Result::Ready) return;
    err << (opening.message.empty() ? missingPortMessage(portName) : opening.message)
        << " Служба работает без синтезатора." << std::endl;
}

}  // namespace

std::optional<std::string> rigctlOptionText(std::string_view argument) {
    if (argument == "--rigctl") return std::to_string(rigctl::kDefaultPort);
    constexpr std::string_view kWithValue = "--rigctl=";
    if (argument.substr(0, kWithValue.size()) != kWithValue) return std::nullopt;
    return std::string(argument.substr(kWithValue.size()));
}

rigctl::ServiceSetting chosenServiceSetting(const std::optional<std::string>& option,
                                            const std::optional<std::string>& key) {
    if (option) return rigctl::serviceSettingFrom(*option);
    return rigctl::serviceSettingFrom(key);
}

int runServeCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                    std::ostream& err) {
    const auto line = parse(args);
    if (!line) {
        err << kUsage << '\n';
        return kServeBadCommandLine;
    }
    // Blocked before anything can start a thread that would take them.
    const EndSignals endSignals;
    PosixSerialPort port;
    PortMessages messages(err);
    HeadlessSession tuner(settingsPath, port, messages);
    rigctl::ServiceSetting setting = chosenServiceSetting(line->rigctl, tuner.rigctlSetting());
    if (!setting.problem.empty()) {
        err << setting.problem << '\n';
        return kServeBadCommandLine;
    }
    // Serving is this command's whole job: a key that turns the window's
    // service off still leaves it the default place.
    if (!setting.enabled) setting = {true, std::string(rigctl::kLoopbackAddress), rigctl::kDefaultPort, {}};

    PollLoop loop;
    rigctl::SessionRig rig(tuner.session());
    RigctlListener listener(rig, loop);
    if (const auto reason = listener.listen(setting.port, setting.address)) {
        err << "tovirel serve: " << *reason << '\n';
        return kServeCannotListen;
    }
    const std::string portName = line->port ? *line->port : tuner.savedPortName([] { return serialPortNames(); });
    openPort(port, portName, err);
    // The saved channel on show and on the lines, as the window starts.
    tuner.session().refresh(tuner.displayChoices());
    out << "rigctld: " << setting.address << ':' << listener.port() << " (Hamlib NET rigctl), порт "
        << (portName.empty() ? "-" : portName) << std::endl;

    bool ending = false;
    loop.watch(endSignals.fd(), [&ending, &endSignals] {
        endSignals.take();
        ending = true;
    });
    while (!ending) {
        if (!loop.runOnce(-1)) break;
    }
    loop.unwatch(endSignals.fd());
    return tuner.save(err) ? kServeEnded : kServeSettingsNotSaved;
}

}  // namespace tovirel::posix
