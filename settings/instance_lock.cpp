#include "settings/instance_lock.h"

namespace tovirel {

ClaimOutcome claimSettings(InstanceLock& lock, OwnerKind claimant, const std::function<bool()>& waitAMoment) {
    using Result = ClaimOutcome::Result;
    do {
        switch (lock.claim()) {
            case InstanceLock::Claim::Ours: return {Result::Claimed, std::nullopt};
            case InstanceLock::Claim::HeldByStranger: return {Result::HeldByStranger, std::nullopt};
            case InstanceLock::Claim::Held: break;
        }
        // A service start must not pull the window forward.
        auto owner = claimant == OwnerKind::Window ? lock.raiseOwner() : lock.owner();
        if (owner) return {Result::HeldByOwner, std::move(owner)};
    } while (waitAMoment());
    return {Result::NoAnswer, std::nullopt};
}

std::function<bool()> claimRetries(std::chrono::milliseconds total, std::chrono::milliseconds each,
                                   std::function<void(std::chrono::milliseconds)> sleep) {
    const auto deadline = std::chrono::steady_clock::now() + total;
    return [deadline, each, sleep = std::move(sleep)] {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        sleep(each);
        return true;
    };
}

}  // namespace tovirel
