#include "cli/port_command.h"

#include <filesystem>

#include "cli/command_station.h"
#include "i18n/i18n.h"
#include "linux/serial_port.h"
#include "linux/single_instance.h"

namespace tovirel::cli {

std::string portHelp() { return i18n::text(i18n::Msg::PortHelp); }

namespace {

int listPorts(const std::string& settingsPath, std::ostream& out, std::ostream& err,
              const PortCommandSystem& system) {
    const std::vector<posix::SerialPortInfo> ports = system.listPorts();
    const CommandStation station(settingsPath, system.port, err);
    const std::string chosen = station->portNamed(std::nullopt).value_or(std::string());
    if (ports.empty()) out << i18n::text(i18n::Msg::PortListEmpty) << '\n';
    bool chosenShown = false;
    for (const auto& port : ports) {
        const bool isChosen = !chosen.empty() && system.sameDevice(chosen, port.path);
        chosenShown = chosenShown || isChosen;
        out << (isChosen ? "* " : "  ") << port.path << "  " << posix::description(port) << '\n';
    }
    if (!chosen.empty() && !chosenShown) out << i18n::text(i18n::Msg::PortChosenAbsent, chosen) << '\n';
    return kPortDone;
}

int choosePort(const std::string& portName, const std::string& settingsPath, std::ostream& out, std::ostream& err,
               const PortCommandSystem& system) {
    if (const auto owner = system.owner()) {
        const auto message = owner->kind == OwnerKind::Window ? i18n::Msg::PortSettingsHeldByWindow
                                                               : i18n::Msg::SettingsHeldByServe;
        err << i18n::text(message, settingsPath, owner->processId) << '\n';
        return kPortNotOpened;
    }
    CommandStation station(settingsPath, system.port, err);
    const int opened = openingStatus(station->openPort(portName));
    station->forgetPort();
    if (opened != kPortDone) return opened;
    station->settings().portName = portName;
    if (!station.save()) return kPortSettingsNotSaved;
    out << i18n::text(i18n::Msg::PortSaved, portName, settingsPath) << '\n';
    return kPortDone;
}

// Canonical paths, or the device numbers: a by-id link, its /dev name and a
// bare name are one port.
bool sameDevice(const std::string& first, const std::string& second) {
    const auto firstPath = posix::devicePathFor(first);
    const auto secondPath = posix::devicePathFor(second);
    if (!firstPath || !secondPath) return false;
    std::error_code oneError, otherError;
    const auto one = std::filesystem::canonical(*firstPath, oneError);
    const auto other = std::filesystem::canonical(*secondPath, otherError);
    return (!oneError && !otherError && one == other) || posix::samePort(first, second);
}

}  // namespace

int runPortCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err) {
    posix::PosixSerialPort port;
    const PortCommandSystem system{
        port,
        [] { return posix::serialPorts(); },
        [&settingsPath] { return posix::SocketInstanceLock(settingsPath).owner(); },
        sameDevice,
    };
    return runPortCommand(args, settingsPath, out, err, system);
}

int runPortCommand(const std::vector<std::string>& args, const std::string& settingsPath, std::ostream& out,
                   std::ostream& err, const PortCommandSystem& system) {
    if (args.empty()) return listPorts(settingsPath, out, err, system);
    if (args.size() == 1 && !args.front().empty() && !args.front().starts_with("-")) {
        return choosePort(args.front(), settingsPath, out, err, system);
    }
    err << i18n::text(i18n::Msg::PortUsage) << '\n';
    return kPortBadCommandLine;
}

}  // namespace tovirel::cli
