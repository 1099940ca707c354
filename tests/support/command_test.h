#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/ini_document.h"
#include "tests/support/pinned_language.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_folder.h"

namespace tovirel::testing_support {

// Where a test of a command without the window starts: Russian, a settings
// file in a folder of its own, a recording port, the command's two streams.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    void writeSettings(const std::string& text) { std::ofstream(settingsPath) << text; }
    std::string settingsText() const {
        std::ostringstream bytes;
        bytes << std::ifstream(settingsPath).rdbuf();
        return bytes.str();
    }
    std::optional<std::string> saved(std::string_view key) const {
        return IniDocument::parse(settingsText()).value("setting", key);
    }

    // The settings files written here have no Language key.
    const PinnedLanguage russian{i18n::Language::ru};
    TempFolder folder;
    std::filesystem::path settingsPath = folder / "tovirel.ini";
    std::vector<std::string> log;
    RecordingPort port{log};
    std::ostringstream out, err;
};

}  // namespace tovirel::testing_support
