#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tovirel::posix {

// One window program per settings file. The first claims a local socket
// named from the file's path and the user's id; a later start, or
// `tovirel tune`, finds it there and asks it to come to the front or which
// port it holds.
class InstanceListener {
public:
    InstanceListener() = default;
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // False when another program holds the name.
    bool claim(const std::string& settingsPath);
    // The descriptor that becomes readable when someone asks; -1 unclaimed.
    int fd() const { return fd_; }

    struct Answers {
        std::function<void()> raise;
        // The path of the port the window has open, or "".
        std::function<std::string()> heldPort;
    };
    // Takes one waiting request and answers it.
    void answer(const Answers& answers) const;

private:
    int fd_ = -1;
};

// Asks the window program that holds the settings file to come to the
// front; false when none answers.
bool askToRaise(const std::string& settingsPath);

// The port the window program holding the settings file has open; nothing
// when there is no such program or it holds none.
std::optional<std::string> portHeldByWindow(const std::string& settingsPath);

// True when both paths name the same device (ttyUSB0, /dev/ttyUSB0 and a
// link to it alike).
bool samePort(const std::string& first, const std::string& second);

}  // namespace tovirel::posix
