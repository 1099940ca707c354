#pragma once

// What every platform's settings store must do, as typed tests. A platform
// instantiates them with a type that has:
//   static std::unique_ptr<SettingsStore> store(const std::filesystem::path&);
//   static std::filesystem::path unwritableFolder();
//   // Holds a file as a save in progress holds its temporary file, until
//   // the result is destroyed.
//   static std::shared_ptr<void> holdAsALiveSave(const std::filesystem::path&);

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "settings/settings_file.h"
#include "tests/support/fake_settings.h"

namespace tovirel::testing_support {

namespace fs = std::filesystem;

template <typename Platform>
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tovirel-store-" + std::to_string(counter()++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "Tovirel.INI";
    }
    void TearDown() override {
        std::error_code ignored;
        if (fs::exists(path, ignored)) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    static int& counter() {
        static int value = 0;
        return value;
    }
    static void write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& file) {
        std::ostringstream bytes;
        bytes << std::ifstream(file, std::ios::binary).rdbuf();
        return bytes.str();
    }
    std::set<fs::path> listing() const {
        std::set<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
        return names;
    }

    fs::path folder;
    fs::path path;
};

TYPED_TEST_SUITE_P(SettingsStoreTest);

TYPED_TEST_P(SettingsStoreTest, CreatesReadsAndReplacesTheFile) {
    const auto store = TypeParam::store(this->path);
    EXPECT_EQ(store->read().status, StoredSettings::Status::Missing);
    ASSERT_TRUE(store->replace("[setting]\r\nsB40=33\r\n"));
    EXPECT_EQ(this->read(this->path), "[setting]\r\nsB40=33\r\n");
    ASSERT_TRUE(store->replace(std::string("a\0b\xFF", 4)));
    EXPECT_EQ(store->read().status, StoredSettings::Status::Read);
    EXPECT_EQ(store->read().bytes, std::string("a\0b\xFF", 4));
    EXPECT_EQ(this->listing(), std::set<fs::path>{"Tovirel.INI"}) << "no temporary file is left";
}

TYPED_TEST_P(SettingsStoreTest, AReadOnlyFileIsLeftAsItWas) {
    this->write(this->path, "[setting]\r\niP=14\r\n");
    fs::permissions(this->path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto store = TypeParam::store(this->path);
    EXPECT_FALSE(store->replace("[setting]\r\niP=3\r\n"));
    EXPECT_EQ(this->read(this->path), "[setting]\r\niP=14\r\n");
    EXPECT_EQ(this->listing(), std::set<fs::path>{"Tovirel.INI"});
}

TYPED_TEST_P(SettingsStoreTest, ADirectoryInThePlaceOfTheFileIsLeftAlone) {
    fs::create_directory(this->path);
    this->write(this->path / "inside.txt", "kept");
    const auto store = TypeParam::store(this->path);
    EXPECT_EQ(store->read().status, StoredSettings::Status::Unreadable);
    EXPECT_FALSE(store->replace("[setting]\r\n"));
    EXPECT_EQ(this->read(this->path / "inside.txt"), "kept");
    EXPECT_EQ(this->listing(), std::set<fs::path>{"Tovirel.INI"});
}

TYPED_TEST_P(SettingsStoreTest, AnUnwritableFolderFailsTheSave) {
    const fs::path path = TypeParam::unwritableFolder() / "Tovirel.INI";
    const auto store = TypeParam::store(path);
    EXPECT_FALSE(store->replace("[setting]\r\n"));
}

TYPED_TEST_P(SettingsStoreTest, AFailedSaveRaisesTheErrorWithThePath) {
    this->write(this->path, "[setting]\r\nLabel=old\r\n");
    fs::permissions(this->path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto store = TypeParam::store(this->path);
    SettingsFile settings(*store);
    Settings chosen = settings.load();
    chosen.label = "new";
    try {
        settings.save(chosen);
        FAIL() << "no error raised";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(error.what(), "Unable to write to " + store->path());
    }
    EXPECT_EQ(this->read(this->path), "[setting]\r\nLabel=old\r\n");
}

TYPED_TEST_P(SettingsStoreTest, AFileOver1MiBIsUnreadableAndKept) {
    const auto store = TypeParam::store(this->path);
    const std::string largest = "[setting]\r\niP=14\r\n" + std::string(kMaxSettingsFileSize - 18, '\n');
    this->write(this->path, largest);
    EXPECT_EQ(store->read().status, StoredSettings::Status::Read);
    EXPECT_EQ(store->read().bytes.size(), kMaxSettingsFileSize);

    this->write(this->path, largest + ";");
    EXPECT_EQ(store->read().status, StoredSettings::Status::Unreadable);
    SettingsFile settings(*store);
    const Settings read = settings.load();
    EXPECT_TRUE(settings.readProblem());
    settings.save(read);
    EXPECT_EQ(this->read(this->path), largest + ";");
}

TYPED_TEST_P(SettingsStoreTest, SaveRemovesOnlyTemporaryFilesACrashLeft) {
    const std::set<fs::path> others = {"Tovirel.INI.0BADF00D.tovirel-tmp", "Other.INI.0badf00d.tovirel-tmp",
                                       "Tovirel.INI.0badf00d.tmp", "tovA1B2.tmp", "Tovirel.INI.bak",
                                       "Tovirel.INI.deadbeef.tovirel-tmp"};
    for (const fs::path& name : others) this->write(this->folder / name, "not ours");
    fs::remove(this->folder / "Tovirel.INI.deadbeef.tovirel-tmp");
    fs::create_directory(this->folder / "Tovirel.INI.deadbeef.tovirel-tmp");
    for (const char* left : {"Tovirel.INI.0badf00d.tovirel-tmp", "Tovirel.INI.12345678.tovirel-tmp"}) {
        this->write(this->folder / left, "[setting]\r\nsB40=");
    }
    const auto store = TypeParam::store(this->path);
    ASSERT_TRUE(store->replace("[setting]\r\n"));
    std::set<fs::path> expected = others;
    expected.insert("Tovirel.INI");
    EXPECT_EQ(this->listing(), expected);
    EXPECT_EQ(this->read(this->folder / "tovA1B2.tmp"), "not ours");
}

TYPED_TEST_P(SettingsStoreTest, ATemporaryFileAnotherSaveStillWritesIsLeftToIt) {
    const fs::path live = this->folder / "Tovirel.INI.0badf00d.tovirel-tmp";
    this->write(live, "[setting]\r\nsB40=");
    {
        const auto held = TypeParam::holdAsALiveSave(live);
        ASSERT_TRUE(TypeParam::store(this->path)->replace("[setting]\r\n"));
        EXPECT_TRUE(fs::exists(live)) << "another writer's, mid-save";
    }
    EXPECT_EQ(this->read(live), "[setting]\r\nsB40=");
    ASSERT_TRUE(TypeParam::store(this->path)->replace("[setting]\r\niP=3\r\n"));
    EXPECT_EQ(this->listing(), std::set<fs::path>{"Tovirel.INI"}) << "once its writer is gone, it was left";
}

// A hand-edited file comes back in its own form: LF endings, its byte-order
// mark and its UTF-8 label, other lines as they were.
TYPED_TEST_P(SettingsStoreTest, SaveKeepsTheFormOfAHandEditedFile) {
    const std::string bom = "\xEF\xBB\xBF";
    this->write(this->path, bom + "; mine\n[setting]\nLabel=Радио\niP=14\n\n[other]\nx=1");
    const auto store = TypeParam::store(this->path);
    SettingsFile settings(*store);
    const Settings read = settings.load();
    EXPECT_EQ(read.label, "Радио");
    settings.save(read);
    EXPECT_EQ(this->read(this->path), bom + "; mine\n[setting]\nLabel=Радио\niP=14\nsB40=33\nsB80=17\nsB20=49\n"
                                            "Item=0\nItem1=0\nItem2=0\n\n[other]\nx=1");
}

REGISTER_TYPED_TEST_SUITE_P(SettingsStoreTest, CreatesReadsAndReplacesTheFile, AReadOnlyFileIsLeftAsItWas,
                            ADirectoryInThePlaceOfTheFileIsLeftAlone, AnUnwritableFolderFailsTheSave,
                            AFailedSaveRaisesTheErrorWithThePath, AFileOver1MiBIsUnreadableAndKept,
                            SaveRemovesOnlyTemporaryFilesACrashLeft,
                            ATemporaryFileAnotherSaveStillWritesIsLeftToIt, SaveKeepsTheFormOfAHandEditedFile);

}  // namespace tovirel::testing_support
