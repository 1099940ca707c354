#include "win32/settings_store.h"

#include <windows.h>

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
    static std::shared_ptr<void> holdAsALiveSave(const fs::path& file) {
        const HANDLE held = CreateFileW(file.wstring().c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        return std::shared_ptr<void>(held, [](HANDLE handle) { CloseHandle(handle); });
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, SettingsStoreTest, Win32);

class Win32SettingsFile : public SettingsStoreTest<Win32> {};

TEST_F(Win32SettingsFile, AFileAnotherProgramHoldsIsReadAsUnreadableAndNotOverwritten) {
    const std::string stored = "[setting]\r\niP=14\r\nLabel=Mine\r\n";
    write(path, stored);
    win32::Win32SettingsStore store(win32::narrow(path.wstring()));
    SettingsFile settings(store);
    Settings loaded;
    {
        const HANDLE held = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(store.read().status, StoredSettings::Status::Unreadable);
        loaded = settings.load();
        CloseHandle(held);
    }
    EXPECT_EQ(loaded.band, 7);
    EXPECT_EQ(loaded.label, "F");
    EXPECT_EQ(settings.readProblem(), "Unable to read " + store.path() +
                                          "; the defaults are used and the file is left as it was");
    settings.save(loaded);
    EXPECT_EQ(read(path), stored);
}

TEST_F(Win32SettingsFile, SaveKeepsTheFilesAttributes) {
    constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD cases[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                           FILE_ATTRIBUTE_NORMAL};
    win32::Win32SettingsStore store(win32::narrow(path.wstring()));
    for (const DWORD attributes : cases) {
        SCOPED_TRACE(attributes);
        SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        write(path, "[setting]\r\n");
        ASSERT_TRUE(SetFileAttributesW(path.wstring().c_str(), attributes));
        ASSERT_EQ(GetFileAttributesW(path.wstring().c_str()) & kShown, attributes & kShown);
        ASSERT_TRUE(store.replace("[setting]\r\niP=3\r\n"));
        EXPECT_EQ(read(path), "[setting]\r\niP=3\r\n");
        EXPECT_EQ(GetFileAttributesW(path.wstring().c_str()) & kShown, attributes & kShown);
    }
}

TEST_F(Win32SettingsFile, ALinkKeepsLeadingToTheReplacedFile) {
    const fs::path target = folder / "real.INI";
    write(target, "[setting]\r\niP=14\r\n");
    // Wine makes no links, though it says it did; Windows wants a privilege
    // or developer mode.
    const bool linked = CreateSymbolicLinkW(path.wstring().c_str(), target.wstring().c_str(),
                                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                        GetFileAttributesW(path.wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!linked) GTEST_SKIP() << "this system made no symbolic link";
    win32::Win32SettingsStore store(win32::narrow(path.wstring()));
    ASSERT_TRUE(store.replace("[setting]\r\niP=3\r\n"));
    EXPECT_NE(GetFileAttributesW(path.wstring().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(read(target), "[setting]\r\niP=3\r\n");
    EXPECT_EQ(listing(), (std::set<fs::path>{"Tovirel.INI", "real.INI"}));
}

TEST(ExecutablePath, IsTheFullPathOfTheRunningProgram) {
    const std::string path = win32::executablePath();
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path[1], ':');
    EXPECT_TRUE(path.ends_with("\\win32_tests.exe")) << path;
    EXPECT_TRUE(settingsPathFor(path).ends_with("\\win32_tests.INI"));
}

}  // namespace
}  // namespace tovirel::testing_support
