#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tovirel {

// The programs that hold a settings file: the window, and on Linux
// `tovirel serve`.
enum class OwnerKind { Window, Serve };

// What the program holding a settings file says of itself.
struct SettingsOwner {
    OwnerKind kind = OwnerKind::Window;
    std::int64_t processId = 0;
    // The port it has open; "" when none, or where the platform does not say.
    std::string port;

    bool operator==(const SettingsOwner&) const = default;
};

// What a holder answers later programs with, from its own front-end.
struct OwnerAnswers {
    OwnerKind kind = OwnerKind::Window;
    std::function<std::string()> heldPort;
    // Only a window comes to the front; empty for the others.
    std::function<void()> comeToFront;
};

// One program per settings file. The first to claim it holds it until it
// ends; later ones ask the holder who it is, and a window asks it to come
// to the front. Only a holder of the same user is believed: any program
// can take a name in a shared namespace.
class InstanceLock {
public:
    enum class Claim {
        Ours,
        // Another program of this user holds it, or one that is just ending.
        Held,
        // Another user's program holds the name.
        HeldByStranger,
    };

    virtual ~InstanceLock() = default;
    virtual Claim claim() = 0;
    // The holder, as it answers; nothing when no program of this user does.
    virtual std::optional<SettingsOwner> owner() = 0;
    // The same, asking a window to come to the front on the way.
    virtual std::optional<SettingsOwner> raiseOwner() = 0;
};

// What a start found when it claimed its settings file.
struct ClaimOutcome {
    enum class Result {
        Claimed,
        // A holder answered; a window was asked to come to the front.
        HeldByOwner,
        HeldByStranger,
        // Held, and nobody answered while there was time: the program runs
        // on beside whatever holds it, as it always could.
        NoAnswer,
    };
    Result result = Result::Claimed;
    std::optional<SettingsOwner> owner;
};

// Claims the settings file for a program of the claimant's kind. A holder
// that is just ending keeps the name a moment without answering, so the
// claim is tried again after each waitAMoment until that returns false.
ClaimOutcome claimSettings(InstanceLock& lock, OwnerKind claimant, const std::function<bool()>& waitAMoment);

// A waitAMoment that sleeps `each` through the platform's sleep, until
// `total` has passed since it was made.
std::function<bool()> claimRetries(std::chrono::milliseconds total, std::chrono::milliseconds each,
                                   std::function<void(std::chrono::milliseconds)> sleep);

}  // namespace tovirel
