#include "linux/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/settings_store_cases.h"

namespace tovirel::testing_support {
namespace {

struct Posix {
    static std::unique_ptr<SettingsStore> store(const fs::path& path) {
        return std::make_unique<posix::PosixSettingsStore>(path.string());
    }
    // Not even root may create files here.
    static fs::path unwritableFolder() { return "/proc"; }
    static std::shared_ptr<void> holdAsALiveSave(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ::flock(fd, LOCK_EX);
        return std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, SettingsStoreTest, Posix);

class PosixSettingsFile : public SettingsStoreTest<Posix> {
protected:
    static mode_t modeOf(const fs::path& file) {
        struct stat info {};
        ::stat(file.c_str(), &info);
        return info.st_mode & 07777;
    }
};

// Root reads a file of mode 000, so the faults come from a folder in the
// file's place and from kernel files whose reading fails.
TEST_F(PosixSettingsFile, WhatCannotBeReadIsToldFromWhatIsMissing) {
    fs::create_directory(folder / "folder.INI");
    struct Case {
        fs::path path;
        StoredSettings::Status status;
    };
    const Case cases[] = {
        {folder / "none.INI", StoredSettings::Status::Missing},
        {folder / "no folder" / "none.INI", StoredSettings::Status::Missing},
        {folder / "folder.INI", StoredSettings::Status::Unreadable},
        {"/proc/self/mem", StoredSettings::Status::Unreadable},  // reading at 0 fails
        {"/proc/self/clear_refs", StoredSettings::Status::Unreadable},  // write-only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(posix::PosixSettingsStore(c.path).read().status, c.status) << c.path;
    }
}

TEST_F(PosixSettingsFile, AFileThatCannotBeReadIsNeverWritten) {
    posix::PosixSettingsStore store("/proc/self/mem");
    SettingsFile settings(store);
    const Settings read = settings.load();
    EXPECT_EQ(settings.readProblem(),
              "Unable to read /proc/self/mem; the defaults are used and the file is left as it was");
    settings.save(read);  // would raise: /proc takes no new files
}

TEST_F(PosixSettingsFile, SaveKeepsTheFilesMode) {
    const posix::PosixSettingsStore store(path);
    for (const mode_t mode : {0600, 0640, 0644, 0604}) {
        SCOPED_TRACE(mode);
        write(path, "[setting]\r\n");
        ::chmod(path.c_str(), mode);
        ASSERT_TRUE(posix::PosixSettingsStore(path).replace("[setting]\r\niP=3\r\n"));
        EXPECT_EQ(modeOf(path), mode);
    }
}

TEST_F(PosixSettingsFile, ALinkKeepsLeadingToTheReplacedFile) {
    fs::create_directory(folder / "real");
    struct Case {
        const char* name;
        fs::path linkTo;  // from the link's folder
        fs::path target;
        bool targetExists;
    };
    const Case cases[] = {
        {"absolute", folder / "real" / "a.INI", folder / "real" / "a.INI", true},
        {"relative", "real/b.INI", folder / "real" / "b.INI", true},
        {"to a file still missing", "real/c.INI", folder / "real" / "c.INI", false},
        {"through a second link", "second-link", folder / "real" / "d.INI", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        fs::remove(folder / "second-link");
        fs::create_symlink(c.linkTo, path);
        if (c.linkTo == "second-link") fs::create_symlink(c.target, folder / "second-link");
        if (c.targetExists) write(c.target, "[setting]\r\niP=14\r\n");
        ::chmod(c.target.c_str(), 0600);
        ASSERT_TRUE(posix::PosixSettingsStore(path).replace("[setting]\r\niP=3\r\n"));
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path), c.linkTo);
        EXPECT_EQ(read(c.target), "[setting]\r\niP=3\r\n");
        if (c.targetExists) {
            EXPECT_EQ(modeOf(c.target), 0600u);
        }
    }
    std::set<fs::path> real;
    for (const auto& entry : fs::directory_iterator(folder / "real")) real.insert(entry.path().filename());
    EXPECT_EQ(real, (std::set<fs::path>{"a.INI", "b.INI", "c.INI", "d.INI"})) << "no temporary file is left";
}

// Two programs closing at once, a window and a command: neither save may
// take the other's temporary file for one a crash left.
TEST_F(PosixSettingsFile, TwoProgramsSavingAtOnceBothSucceed) {
    constexpr int kSaves = 300;
    const auto saveMany = [this](char mark) {
        posix::PosixSettingsStore store(path);
        int failed = 0;
        for (int k = 0; k < kSaves; ++k) failed += store.replace(std::string("[setting]\r\nLabel=") + mark + "\r\n") ? 0 : 1;
        return failed;
    };
    pid_t writers[2];
    for (int k = 0; k < 2; ++k) {
        writers[k] = ::fork();
        if (writers[k] == 0) ::_exit(std::min(saveMany(static_cast<char>('A' + k)), 100));
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed saves: " << WEXITSTATUS(status);
    }
    EXPECT_EQ(listing(), std::set<fs::path>{"Tovirel.INI"});
    const std::string last = read(path);
    EXPECT_TRUE(last == "[setting]\r\nLabel=A\r\n" || last == "[setting]\r\nLabel=B\r\n") << last;
}

TEST_F(PosixSettingsFile, SaveMakesTheMissingFolders) {
    const fs::path deep = folder / "config" / "tovirel" / "tovirel.ini";
    posix::PosixSettingsStore store(deep);
    EXPECT_EQ(store.read().status, StoredSettings::Status::Missing);
    ASSERT_TRUE(store.replace("[setting]\r\n"));
    EXPECT_EQ(read(deep), "[setting]\r\n");
    EXPECT_EQ(modeOf(folder / "config" / "tovirel"), 0700u);

    write(folder / "plain-file", "x");
    EXPECT_FALSE(posix::PosixSettingsStore(folder / "plain-file" / "tovirel" / "tovirel.ini").replace("[setting]\r\n"));
    EXPECT_EQ(read(folder / "plain-file"), "x");
}

}  // namespace
}  // namespace tovirel::testing_support
