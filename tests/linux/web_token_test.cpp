#include "linux/web_token.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace tovirel::posix {
namespace {

using testing_support::TempFolder;

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(WebToken, BesideTheSettingsFile) {
    EXPECT_EQ(webTokenPath("/home/op/.config/tovirel/tovirel.ini"), "/home/op/.config/tovirel/web-token");
}

TEST(WebToken, MadeOnceForTheOwnerAloneAndNewWhenRenewed) {
    TempFolder folder;
    const auto path = folder / "made/here/web-token";
    TokenFile file(path.string());
    EXPECT_EQ(file.token(), std::nullopt);
    const auto made = file.tokenMadeIfMissing();
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->size(), 32u);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder / "made/here"), 0700u);
    EXPECT_EQ(file.tokenMadeIfMissing(), made) << "kept until renewed";
    EXPECT_EQ(TokenFile(path.string()).token(), made) << "another program reads the same";
    const auto renewed = file.renew();
    ASSERT_TRUE(renewed.has_value());
    EXPECT_NE(renewed, made);
    EXPECT_EQ(file.token(), renewed);
}

TEST(WebToken, AFileWidenedByHandIsMadeTheOwnersAgainAtRenewal) {
    TempFolder folder;
    const auto path = folder / "web-token";
    std::ofstream(path) << "HandMadeToken-0123456789\n";
    ::chmod(path.c_str(), 0644);
    TokenFile file(path.string());
    EXPECT_EQ(file.token(), "HandMadeToken-0123456789");
    file.renew();
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(WebToken, AMalformedOneIsNone) {
    TempFolder folder;
    const auto path = folder / "web-token";
    for (const char* text : {"", "short\n", "has space in it 0123456789\n", "ok-but/slash-0123456789\n"}) {
        std::ofstream(path) << text;
        EXPECT_EQ(TokenFile(path.string()).token(), std::nullopt) << text;
    }
}

TEST(WebToken, AnUnwritableFolderGivesNone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0500);
    EXPECT_EQ(TokenFile((folder / "web-token").string()).tokenMadeIfMissing(), std::nullopt);
    ::chmod(folder.path().c_str(), 0700);
}

}  // namespace
}  // namespace tovirel::posix
