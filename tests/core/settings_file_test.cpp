#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/fake_settings.h"

namespace tovirel {
namespace {

using testing_support::MemorySettingsStore;

// The Windows program's port box as the window shows a value: the name,
// else the list's entry.
std::string comBoxText(const Settings& settings) {
    if (!settings.portName.empty()) return settings.portName;
    return settings.portIndex < 0 ? "" : "COM" + std::to_string(settings.portIndex + 1);
}

// A choice from that list as the window keeps it: the entry's place and its name.
void chooseListed(Settings& settings, int index) {
    settings.portIndex = index;
    settings.portName = index < 0 ? "" : "COM" + std::to_string(index + 1);
}

class SettingsFileTest : public ::testing::Test {
protected:
    Settings loadFrom(std::string bytes) {
        store.bytes = std::move(bytes);
        return settings.load();
    }

    MemorySettingsStore store;
    SettingsFile settings{store};
};

TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndWritesThemInOrder) {
    const Settings read = settings.load();
    EXPECT_EQ(read.channel20, 49);
    EXPECT_EQ(read.channel40, 33);
    EXPECT_EQ(read.channel80, 17);
    EXPECT_EQ(read.band, 7);
    EXPECT_EQ(read.portIndex, 0);
    EXPECT_EQ(read.crystalIndex, 0);
    EXPECT_EQ(read.separatorIndex, 0);
    EXPECT_EQ(read.label, "F");
    EXPECT_TRUE(read.portChosen()) << "COM1";

    settings.save(read);
    EXPECT_EQ(store.bytes,
              "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=0\r\niP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n");
}

TEST_F(SettingsFileTest, ValuesAreAppliedByTheirRules) {
    using S = const Settings&;
    const std::pair<const char*, std::function<void(S)>> cases[] = {
        {"sB20=0x35", [](S s) { EXPECT_EQ(s.channel20, 0x35); }},
        {"sB20=$35", [](S s) { EXPECT_EQ(s.channel20, 0x35); }},
        {"sB20=x35", [](S s) { EXPECT_EQ(s.channel20, 0x35); }},
        {"sB20=abc", [](S s) { EXPECT_EQ(s.channel20, 49); }},
        {"sB20=-$35", [](S s) { EXPECT_EQ(s.channel20, 49); }},
        {"sB80=277", [](S s) { EXPECT_EQ(s.channel80, 21); }},
        {"sB40=-1", [](S s) { EXPECT_EQ(s.channel40, 255); }},
        {"iP=20", [](S s) { EXPECT_EQ(s.band, 20); }},
        {"iP=-5", [](S s) { EXPECT_EQ(s.band, -5); }},
        {"Item=12", [](S s) { EXPECT_EQ(s.portIndex, 12); }},
        {"Item=13", [](S s) { EXPECT_EQ(s.portIndex, -1); }},
        {"Item=-1", [](S s) { EXPECT_EQ(s.portIndex, -1); }},
        {"Item1=1", [](S s) { EXPECT_EQ(s.crystalIndex, 1); }},
        {"Item1=2", [](S s) { EXPECT_EQ(s.crystalIndex, -1); }},
        {"Item2=7", [](S s) { EXPECT_EQ(s.separatorIndex, 1); }},
        {"Item2=-7", [](S s) { EXPECT_EQ(s.separatorIndex, -1); }},
        {"Item2=-1", [](S s) { EXPECT_EQ(s.separatorIndex, -1); }},
        {"Label=ABCDEFGH", [](S s) { EXPECT_EQ(s.label, "ABCDEFGH"); }},
        {"Label=", [](S s) { EXPECT_EQ(s.label, ""); }},
        {"Label=\xD0\xE0\xE4\xE8\xEE", [](S s) { EXPECT_EQ(s.label, "Радио"); }},
    };
    for (const auto& [line, check] : cases) {
        SCOPED_TRACE(line);
        check(loadFrom(std::string("[setting]\r\n") + line + "\r\n"));
    }
}

TEST_F(SettingsFileTest, TheServiceKeysAreReadAndKeptAsTheUserWroteThem) {
    const std::string bytes = "[setting]\r\nRigctl= 4533 \r\nRigctlAllow=192.168.1.0/24,  fd00::/8\r\niP=14\r\n";
    const Settings read = loadFrom(bytes);
    EXPECT_EQ(read.rigctl, "4533");
    EXPECT_EQ(read.rigctlAllow, "192.168.1.0/24,  fd00::/8");
    settings.save(read);
    EXPECT_NE(store.bytes->find("Rigctl= 4533 \r\nRigctlAllow=192.168.1.0/24,  fd00::/8\r\n"), std::string::npos)
        << *store.bytes;
    const Settings without = loadFrom("[setting]\r\niP=14\r\n");
    EXPECT_EQ(without.rigctl, std::nullopt);
    EXPECT_EQ(without.rigctlAllow, std::nullopt);
    settings.save(read);
    EXPECT_EQ(store.bytes->find("Rigctl"), std::string::npos) << "never written by the program";
}

TEST_F(SettingsFileTest, TheLanguageKeyChoosesTheProgramsLanguageAndIsKeptAsWritten) {
    i18n::setSystemLanguage(i18n::Language::ru);
    const struct {
        std::string file;
        i18n::Language expected;
    } cases[] = {
        {"[setting]\r\nLanguage=en\r\n", i18n::Language::en},
        {"[setting]\r\nLanguage = ru \r\n", i18n::Language::ru},
        {"[setting]\r\nLanguage=de\r\n", i18n::Language::ru},
        {"[setting]\r\niP=14\r\n", i18n::Language::ru},
    };
    for (const auto& c : cases) {
        loadFrom("[setting]\r\nLanguage=en\r\n");
        const Settings read = loadFrom(c.file);
        EXPECT_EQ(i18n::currentLanguage(), c.expected) << c.file;
        settings.save(read);
        const bool hadKey = c.file.find("Language") != std::string::npos;
        EXPECT_EQ(store.bytes->find("Language"), hadKey ? c.file.find("Language") : std::string::npos) << *store.bytes;
    }
    // An unreadable file says nothing, so the system's language speaks.
    store.readable = false;
    loadFrom("[setting]\r\nLanguage=en\r\n");
    EXPECT_EQ(i18n::currentLanguage(), i18n::Language::ru);
    i18n::setSystemLanguage(i18n::kFallbackLanguage);
    i18n::setChosenLanguage(std::nullopt);
}

TEST_F(SettingsFileTest, TheMessagesAreTheChosenLanguages) {
    const Settings read = loadFrom("[setting]\r\nLanguage=ru\r\n");
    store.writable = false;
    try {
        settings.save(read);
        ADD_FAILURE() << "saved";
    } catch (const SettingsWriteError& error) {
        EXPECT_STREQ(error.what(), "Не удалось записать C:\\Radio\\Tovirel.INI");
    }
    i18n::setChosenLanguage(std::nullopt);
}

TEST_F(SettingsFileTest, LongLabelsAreCutAt2047Characters) {
    EXPECT_EQ(loadFrom("[setting]\nLabel=" + std::string(3000, 'a') + "\n").label, std::string(2047, 'a'));
}

TEST_F(SettingsFileTest, SaveKeepsTheUsersOtherLinesAndACyrillicLabelByteForByte) {
    const std::string original =
        "; my radio\r\n"
        "[setting]\r\n"
        "iP=14\r\n"
        "Label=\xD0\xE0\xE4\xE8\xEE\r\n"
        "Note=keep me\r\n"
        "[Other]\r\n"
        "x=1\r\n";
    const Settings read = loadFrom(original);
    EXPECT_EQ(read.label, "Радио");
    settings.save(read);
    EXPECT_EQ(store.bytes,
              "; my radio\r\n"
              "[setting]\r\n"
              "iP=14\r\n"
              "Label=\xD0\xE0\xE4\xE8\xEE\r\n"
              "Note=keep me\r\n"
              "sB40=33\r\n"
              "sB80=17\r\n"
              "sB20=49\r\n"
              "Item=0\r\n"
              "Item1=0\r\n"
              "Item2=0\r\n"
              "[Other]\r\n"
              "x=1\r\n");
}

TEST_F(SettingsFileTest, SaveWritesTheCurrentChoices) {
    Settings chosen = settings.load();
    chosen.channel40 = 0x25;
    chosen.channel80 = 0x1A;
    chosen.channel20 = 0x33;
    chosen.band = 3;
    chooseListed(chosen, -1);
    chosen.crystalIndex = 1;
    chosen.separatorIndex = -1;
    chosen.label = "Ёлка";
    settings.save(chosen);
    EXPECT_EQ(store.bytes, "[setting]\r\nsB40=37\r\nsB80=26\r\nsB20=51\r\nItem=-1\r\niP=3\r\nLabel=\xA8\xEB\xEA\xE0\r\n"
                           "Item1=1\r\nItem2=-1\r\n");
}

TEST_F(SettingsFileTest, AWindowThatNeverLoadedDoesNotSave) {
    store.bytes = "[setting]\r\nsB40=37\r\n";
    settings.save(Settings{});
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.bytes, "[setting]\r\nsB40=37\r\n");
}

TEST_F(SettingsFileTest, AFailedWriteNamesTheFile) {
    const Settings read = settings.load();
    store.writable = false;
    try {
        settings.save(read);
        FAIL() << "no error raised";
    } catch (const SettingsWriteError& error) {
        EXPECT_STREQ(error.what(), "Unable to write to C:\\Radio\\Tovirel.INI");
    }
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadGivesTheDefaultsOneProblemAndIsNeverWritten) {
    const std::string stored = "[setting]\r\niP=14\r\nLabel=Mine\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        {"unreadable", stored, false},
        {"larger than 1 MiB", stored + std::string(kMaxSettingsFileSize, '\n'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.bytes = c.bytes;
        store.readable = c.readable;
        store.writes = 0;
        SettingsFile file(store);
        Settings read = file.load();
        EXPECT_EQ(read.band, 7);
        EXPECT_EQ(read.label, "F");
        EXPECT_EQ(file.readProblem(),
                  "Unable to read C:\\Radio\\Tovirel.INI; the defaults are used and the file is left as it was");
        read.label = "New";
        file.save(read);
        EXPECT_EQ(store.writes, 0);
        EXPECT_EQ(store.bytes, c.bytes);
    }
}

TEST_F(SettingsFileTest, AMissingOrReadableFileRaisesNoProblem) {
    settings.load();
    EXPECT_EQ(settings.readProblem(), std::nullopt);
    EXPECT_EQ(loadFrom("[setting]\r\niP=14\r\n" + std::string(kMaxSettingsFileSize - 18, ';')).band, 14)
        << "exactly 1 MiB is still read";
    EXPECT_EQ(settings.readProblem(), std::nullopt);
}

TEST_F(SettingsFileTest, AFileThatTurnsUnreadableBeforeTheSaveIsNotOverwritten) {
    const Settings read = loadFrom("[setting]\r\niP=14\r\n");
    store.readable = false;
    EXPECT_THROW(settings.save(read), SettingsWriteError);
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.bytes, "[setting]\r\niP=14\r\n");
}

TEST_F(SettingsFileTest, AFileWithAByteOrderMarkHoldsUtf8AndKeepsItsSection) {
    const std::string bom = "\xEF\xBB\xBF";
    Settings read = loadFrom(bom + "[setting]\nLabel=Радио\niP=14\n");
    EXPECT_EQ(read.label, "Радио");
    EXPECT_EQ(read.band, 14);
    read.label = "Ёлка";
    settings.save(read);
    EXPECT_EQ(store.bytes, bom + "[setting]\nLabel=Ёлка\niP=14\nsB40=33\nsB80=17\nsB20=49\nItem=0\nItem1=0\nItem2=0\n");
}

// One file used by both programs (dual boot, a shared folder, a copy): each
// keeps the file's encoding and its own port, and leaves the other's port
// as it found it.
TEST_F(SettingsFileTest, AFileSharedByBothProgramsKeepsItsEncodingAndBothPorts) {
    using Ports = SettingsFormat::Ports;
    struct Case {
        const char* name;
        Ports program;
        std::optional<std::string> before;
        const char* label;    // as read
        const char* portBox;  // as read into the program's port box
        bool portChosen;
        std::function<void(Settings&)> choose;
        std::string after;
    };
    const auto label = [](const char* text) { return [text](Settings& s) { s.label = text; }; };
    const auto port = [](const char* text) { return [text](Settings& s) { s.portName = text; }; };
    const auto nothing = [](Settings&) {};
    const std::string cp1251Radio = "\xD0\xE0\xE4\xE8\xEE";  // Радио
    const std::string cp1251Yolka = "\xA8\xEB\xEA\xE0";      // Ёлка
    const std::string bom = "\xEF\xBB\xBF";
    const std::string linuxKeys = "sB40=33\nsB80=17\nsB20=49\niP=7\n";
    const std::string windowsKeys = "sB40=33\r\nsB80=17\r\nsB20=49\r\n";
    const Case cases[] = {
        // The encoding a save keeps.
        {"Linux: a Windows-1251 file stays so", Ports::DevicePaths,
         "[setting]\r\nItem=2\r\nLabel=" + cp1251Radio + "\r\n", "Радио", "", false, label("Ёлка"),
         "[setting]\r\nItem=2\r\nLabel=" + cp1251Yolka + "\r\n" + windowsKeys + "iP=7\r\nItem1=0\r\nItem2=0\r\n"},
        {"Linux: UTF-8 texts stay UTF-8", Ports::DevicePaths, "[setting]\nLabel=Радио\nPort=/dev/ttyS1\n", "Радио",
         "/dev/ttyS1", true, label("Ёлка"),
         "[setting]\nLabel=Ёлка\nPort=/dev/ttyS1\n" + linuxKeys + "Item1=0\nItem2=0\n"},
        {"Linux: a byte-order mark", Ports::DevicePaths, bom + "[setting]\nLabel=F\n", "F", "", false, label("Ёлка"),
         bom + "[setting]\nLabel=Ёлка\n" + linuxKeys + "Item1=0\nItem2=0\n"},
        {"Linux: an ASCII file takes Windows-1251", Ports::DevicePaths, "[setting]\nLabel=F\n", "F", "", false,
         label("Ёлка"), "[setting]\nLabel=" + cp1251Yolka + "\n" + linuxKeys + "Item1=0\nItem2=0\n"},
        {"Linux: a new file", Ports::DevicePaths, std::nullopt, "F", "", false,
         [](Settings& s) {
             s.label = "Ёлка";
             s.portName = "/dev/ttyUSB0";
         },
         "[setting]\n" + linuxKeys + "Label=" + cp1251Yolka + "\nItem1=0\nItem2=0\nPort=/dev/ttyUSB0\n"},
        {"Linux: a label Windows-1251 cannot hold goes in UTF-8", Ports::DevicePaths,
         "; \xCC\xEE\xE9\r\n[setting]\r\nLabel=" + cp1251Radio + "\r\n", "Радио", "", false, label("Ω-1"),
         "; \xCC\xEE\xE9\r\n[setting]\r\nLabel=Ω-1\r\n" + windowsKeys + "iP=7\r\nItem1=0\r\nItem2=0\r\n"},
        {"Windows: a UTF-8 label from Linux", Ports::ComList, "[setting]\r\nLabel=Радио\r\n", "Радио", "COM1", true,
         label("Ёлка"),
         "[setting]\r\nLabel=Ёлка\r\n" + windowsKeys + "Item=0\r\niP=7\r\nItem1=0\r\nItem2=0\r\n"},
        {"Windows: an ASCII file takes Windows-1251", Ports::ComList, "[setting]\r\nLabel=F\r\n", "F", "COM1", true,
         label("Ёлка"),
         "[setting]\r\nLabel=" + cp1251Yolka + "\r\n" + windowsKeys + "Item=0\r\niP=7\r\nItem1=0\r\nItem2=0\r\n"},
        // In Windows-1251, "ВЁ" would be C2 A8, which reads as UTF-8 "¨".
        {"Windows: a text Windows-1251 would not give back", Ports::ComList, "[setting]\r\nLabel=F\r\n", "F",
         "COM1", true, label("ВЁ"),
         "[setting]\r\nLabel=ВЁ\r\n" + windowsKeys + "Item=0\r\niP=7\r\nItem1=0\r\nItem2=0\r\n"},
        // The ports.
        {"Linux: a COM port is the Windows program's", Ports::DevicePaths, "[setting]\r\nItem=-1\r\nPort=COM15\r\n",
         "F", "", false, nothing,
         "[setting]\r\nItem=-1\r\nPort=COM15\r\n" + windowsKeys + "iP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"},
        {"Linux: com3: too", Ports::DevicePaths, "[setting]\nPort=com3:\n", "F", "", false, nothing,
         "[setting]\nPort=com3:\n" + linuxKeys + "Label=F\nItem1=0\nItem2=0\n"},
        {"Linux: a port of its own replaces it, Item stays", Ports::DevicePaths,
         "[setting]\r\nItem=2\r\nPort=COM15\r\n", "F", "", false, port("/dev/ttyUSB0"),
         "[setting]\r\nItem=2\r\nPort=/dev/ttyUSB0\r\n" + windowsKeys + "iP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"},
        {"Linux: its own port emptied", Ports::DevicePaths, "[setting]\nPort=/dev/ttyS1\n", "F", "/dev/ttyS1", true,
         port(""), "[setting]\nPort=\n" + linuxKeys + "Label=F\nItem1=0\nItem2=0\n"},
        {"Linux: an empty Port chooses none", Ports::DevicePaths, "[setting]\nItem=0\nPort=\n", "F", "", false, nothing,
         "[setting]\nItem=0\nPort=\n" + linuxKeys + "Label=F\nItem1=0\nItem2=0\n"},
        {"Windows: a path is the Linux program's", Ports::ComList, "[setting]\r\nItem=2\r\nPort=/dev/ttyUSB0\r\n",
         "F", "COM3", true, [](Settings& s) { chooseListed(s, 4); },
         "[setting]\r\nItem=4\r\nPort=/dev/ttyUSB0\r\n" + windowsKeys + "iP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"},
        {"Windows: a port typed in replaces it", Ports::ComList, "[setting]\r\nItem=2\r\nPort=/dev/ttyUSB0\r\n", "F",
         "COM3", true,
         [](Settings& s) {
             s.portIndex = -1;
             s.portName = "COM15";
         },
         "[setting]\r\nItem=-1\r\nPort=COM15\r\n" + windowsKeys + "iP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"},
        {"Windows: an empty Port leaves Item's choice", Ports::ComList, "[setting]\nItem=2\nPort=\n", "F", "COM3", true,
         nothing, "[setting]\nItem=2\nPort=\n" + linuxKeys + "Label=F\nItem1=0\nItem2=0\n"},
        {"Windows: no port", Ports::ComList, "[setting]\r\nItem=-1\r\n", "F", "", false, nothing,
         "[setting]\r\nItem=-1\r\n" + windowsKeys + "iP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.bytes = c.before;
        const bool windows = c.program == Ports::ComList;
        SettingsFile file(store, {c.program, windows ? "\r\n" : "\n"});
        Settings read = file.load();
        EXPECT_EQ(read.label, c.label);
        EXPECT_EQ(windows ? comBoxText(read) : read.portName, c.portBox);
        EXPECT_EQ(read.portChosen(), c.portChosen);
        // The Windows window keeps its box's text, a list entry's too.
        if (windows) read.portName = comBoxText(read);
        c.choose(read);
        file.save(read);
        EXPECT_EQ(store.bytes, c.after);
    }
}

// Windows keeps a list choice under Item alone, as older versions wrote it,
// and a port typed in under Port too, which then wins at the next start.
TEST_F(SettingsFileTest, OnWindowsATypedPortIsKeptUnderPort) {
    struct Case {
        const char* name;
        std::optional<std::string> before;
        const char* portRead;
        std::function<void(Settings&)> choose;
        std::string after;
    };
    const std::string rest = "sB40=33\r\nsB80=17\r\nsB20=49\r\niP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n";
    const Case cases[] = {
        {"a list choice, as before", "[setting]\r\nItem=2\r\n", "COM3", [](Settings& s) { chooseListed(s, 4); },
         "[setting]\r\nItem=4\r\n" + rest},
        {"a port typed in", std::nullopt, "COM1",
         [](Settings& s) {
             s.portIndex = -1;
             s.portName = "COM15";
         },
         "[setting]\r\nsB40=33\r\nsB80=17\r\nsB20=49\r\nItem=-1\r\niP=7\r\nLabel=F\r\nItem1=0\r\nItem2=0\r\n"
         "Port=COM15\r\n"},
        {"a typed port read back", "[setting]\r\nItem=-1\r\nPort=COM15\r\n", "COM15", [](Settings&) {},
         "[setting]\r\nItem=-1\r\nPort=COM15\r\n" + rest},
        {"back to a list choice", "[setting]\r\nItem=-1\r\nPort=COM15\r\n", "COM15",
         [](Settings& s) { chooseListed(s, 2); }, "[setting]\r\nItem=2\r\nPort=COM3\r\n" + rest},
        {"an emptied box", "[setting]\r\nItem=0\r\n", "COM1", [](Settings& s) { chooseListed(s, -1); },
         "[setting]\r\nItem=-1\r\n" + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.bytes = c.before;
        SettingsFile file(store);
        Settings read = file.load();
        EXPECT_EQ(comBoxText(read), c.portRead);
        read.portName = comBoxText(read);
        c.choose(read);
        file.save(read);
        EXPECT_EQ(store.bytes, c.after);
    }
}

TEST(TemporaryName, IsKnownByExactlyItsOwnForm) {
    EXPECT_EQ(temporaryNameFor("Tovirel.INI", 0x0badf00d), "Tovirel.INI.0badf00d.tovirel-tmp");
    EXPECT_EQ(temporaryNameFor("t.ini", 0), "t.ini.00000000.tovirel-tmp");
    struct Case {
        const char* candidate;
        bool ours;
    };
    const Case cases[] = {
        {"Tovirel.INI.0badf00d.tovirel-tmp", true},
        {"Tovirel.INI.ffffffff.tovirel-tmp", true},
        {"Tovirel.INI", false},
        {"Tovirel.INI.0badf00.tovirel-tmp", false},     // seven digits
        {"Tovirel.INI.0badf00dd.tovirel-tmp", false},   // nine
        {"Tovirel.INI.0BADF00D.tovirel-tmp", false},    // not as we write them
        {"Tovirel.INI.0badf00g.tovirel-tmp", false},
        {"Tovirel.INI.0badf00d.tovirel-tmp~", false},
        {"Tovirel.INIx0badf00d.tovirel-tmp", false},
        {"Other.INI.0badf00d.tovirel-tmp", false},
        {"xTovirel.INI.0badf00d.tovirel-tmp", false},
        {"Tovirel.INI.0badf00d.tmp", false},
        {"tovA1B2.tmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isTemporaryNameFor("Tovirel.INI", c.candidate), c.ours) << c.candidate;
}

TEST(SettingsPath, ReplacesTheExtensionOfTheProgramsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Radio\\Tovirel.exe", "C:\\Radio\\Tovirel.INI"},
        {"C:\\Radio\\tovirel.v2.exe", "C:\\Radio\\tovirel.v2.INI"},
        {"C:\\Radio.d\\tovirel", "C:\\Radio.d\\tovirel.INI"},
        {"/opt/radio.d/tovirel", "/opt/radio.d/tovirel.INI"},
        {"/opt/radio/tovirel.bin", "/opt/radio/tovirel.INI"},
        {"tovirel", "tovirel.INI"},
    };
    for (const auto& [exe, ini] : cases) EXPECT_EQ(settingsPathFor(exe), ini);
}

}  // namespace
}  // namespace tovirel
