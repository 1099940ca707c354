#include "win32/settings_store.h"

#include "settings/settings_file.h"
#include "tests/support/settings_store_cases.h"
#include "win32/executable_path.h"
#include "win32/wide_text.h"

namespace tovirel::testing_support {
namespace {

struct Win32 {
    static std::unique_ptr<SettingsStore> store(const fs::path& path) {
        return std::make_unique<win32::Win32SettingsStore>(win32::narrow(path.wstring()));
    }
    // Wine's view of a folder where nobody may create files.
    static fs::path unwritableFolder() { return L"Z:\\proc"; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, SettingsStoreTest, Win32);

TEST(ExecutablePath, IsTheFullPathOfTheRunningProgram) {
    const std::string path = win32::executablePath();
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path[1], ':');
    EXPECT_TRUE(path.ends_with("\\win32_tests.exe")) << path;
    EXPECT_TRUE(settingsPathFor(path).ends_with("\\win32_tests.INI"));
}

}  // namespace
}  // namespace tovirel::testing_support
