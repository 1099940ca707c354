#include <gtest/gtest.h>

#include <string>

#include "win32/single_instance.h"

namespace tovirel::win32 {
namespace {

// The holder's window answers for it: a later start finds it by its mark
// and brings it forward, restored from minimized.
TEST(MutexInstanceLock, TheHoldersMarkedWindowAnswersAndComesForwardRestored) {
    const std::string path = "C:\\Tovirel-window-test-" + std::to_string(GetCurrentProcessId()) + "\\tovirel.INI";
    MutexInstanceLock holder(path);
    ASSERT_EQ(holder.claim(), InstanceLock::Claim::Ours);
    const HWND form = CreateWindowExW(0, L"STATIC", L"holder", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(form, nullptr);
    ShowWindow(form, SW_SHOWMINNOACTIVE);
    holder.markWindow(form);

    MutexInstanceLock later(path);
    ASSERT_EQ(later.claim(), InstanceLock::Claim::Held);
    const SettingsOwner expected{OwnerKind::Window, GetCurrentProcessId(), ""};
    EXPECT_EQ(later.owner(), expected);
    EXPECT_TRUE(IsIconic(form)) << "a question alone brings nothing forward";
    EXPECT_EQ(later.raiseOwner(), expected);
    EXPECT_FALSE(IsIconic(form));
    DestroyWindow(form);
}

}  // namespace
}  // namespace tovirel::win32
