#include "win32/single_instance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tovirel::win32 {
namespace {

using Claim = InstanceLock::Claim;

// The holder's window is tried in form_tests, where windows can be made.
TEST(MutexInstanceLock, TheFirstHoldsTheFileInAnyCaseUntilItEnds) {
    const std::string path = "C:\\Tovirel-lock-test-" + std::to_string(GetCurrentProcessId()) + "\\tovirel.INI";
    std::string otherCase = path;
    for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    MutexInstanceLock later(otherCase);
    {
        MutexInstanceLock holder(path);
        ASSERT_EQ(holder.claim(), Claim::Ours);
        EXPECT_EQ(later.claim(), Claim::Held);
        EXPECT_EQ(later.claim(), Claim::Held);
        EXPECT_EQ(later.owner(), std::nullopt) << "no window marked";
    }
    EXPECT_EQ(later.claim(), Claim::Ours) << "the later start's own looks did not keep the mutex alive";
}

}  // namespace
}  // namespace tovirel::win32
