#include "settings/instance_lock.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace tovirel {
namespace {

using Claim = InstanceLock::Claim;
using Result = ClaimOutcome::Result;

// Plays back what the holder side does, one step per attempt.
class ScriptedLock : public InstanceLock {
public:
    struct Step {
        Claim claim;
        std::optional<SettingsOwner> answer;  // when asked after a Held claim
    };
    explicit ScriptedLock(std::deque<Step> steps) : steps_(std::move(steps)) {}

    Claim claim() override {
        asked.push_back("claim");
        current_ = steps_.front();
        steps_.pop_front();
        return current_.claim;
    }
    std::optional<SettingsOwner> owner() override {
        asked.push_back("owner");
        return current_.answer;
    }
    std::optional<SettingsOwner> raiseOwner() override {
        asked.push_back("raise");
        return current_.answer;
    }

    std::vector<std::string> asked;

private:
    std::deque<Step> steps_;
    Step current_{};
};

const SettingsOwner kWindow{OwnerKind::Window, 4242, "/dev/ttyUSB0"};
const SettingsOwner kServe{OwnerKind::Serve, 777, ""};

TEST(ClaimSettings, ClaimsAsksTheHolderAndTriesAgainWhileAHolderIsEnding) {
    struct Case {
        const char* name;
        OwnerKind claimant;
        std::deque<ScriptedLock::Step> steps;
        int moments;  // how many waits the caller allows
        Result result;
        std::optional<SettingsOwner> owner;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"free", OwnerKind::Window, {{Claim::Ours, {}}}, 5, Result::Claimed, {}, {"claim"}},
        {"a window raises the window", OwnerKind::Window, {{Claim::Held, kWindow}}, 5, Result::HeldByOwner, kWindow,
         {"claim", "raise"}},
        {"a window finds serve", OwnerKind::Window, {{Claim::Held, kServe}}, 5, Result::HeldByOwner, kServe,
         {"claim", "raise"}},
        {"serve only asks", OwnerKind::Serve, {{Claim::Held, kWindow}}, 5, Result::HeldByOwner, kWindow,
         {"claim", "owner"}},
        {"a holder ending, then free", OwnerKind::Serve, {{Claim::Held, {}}, {Claim::Held, {}}, {Claim::Ours, {}}}, 5,
         Result::Claimed, {}, {"claim", "owner", "claim", "owner", "claim"}},
        {"another user's name is not asked", OwnerKind::Window, {{Claim::HeldByStranger, kWindow}}, 5,
         Result::HeldByStranger, {}, {"claim"}},
        {"nobody answers in time", OwnerKind::Window, {{Claim::Held, {}}, {Claim::Held, {}}}, 1, Result::NoAnswer, {},
         {"claim", "raise", "claim", "raise"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLock lock(c.steps);
        int moments = c.moments;
        const ClaimOutcome outcome = claimSettings(lock, c.claimant, [&moments] { return moments-- > 0; });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.owner, c.owner);
        EXPECT_EQ(lock.asked, c.asked);
    }
}

}  // namespace
}  // namespace tovirel
