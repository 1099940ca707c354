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

}  // namespace tovirel
