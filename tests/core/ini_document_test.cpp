#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include <climits>

#include "settings/cp1251.h"

namespace tovirel {
namespace {

TEST(IniInteger, ReadsTheFormsTheFileMayHold) {
    constexpr std::int32_t kDefault = 49;
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"53", 53},          {"0x35", 53},         {"0X35", 53},         {"$35", 53},
        {"x35", 53},         {"X35", 53},          {"$ff", 255},         {"$FFFFFFFF", -1},
        {"$80000000", INT_MIN}, {"$7FFFFFFF", INT_MAX}, {"x00000001", 1},  {"-17", -17},
        {"+17", 17},         {"  17", 17},         {"\t$1A", 26},        {"  0x1A", 26},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"000000000000007", 7},
        {"2147483648", kDefault}, {"-2147483649", kDefault}, {"99999999999999999999", kDefault},
        {"$100000000", kDefault}, {"$", kDefault},   {"0x", kDefault},     {"x", kDefault},
        {"abc", kDefault},   {"-$35", kDefault},   {"+0x35", kDefault},  {"17 ", kDefault},
        {"1 7", kDefault},   {"", kDefault},       {"-", kDefault},      {"$3G", kDefault},
        {"0x0x5", kDefault}, {"1e3", kDefault},    {"0", 0},             {"-0", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(readIniInteger(c.text, kDefault), c.expected) << '"' << c.text << '"';
}

TEST(IniDocument, FindsKeysLikeTheSystemProfileReader) {
    const IniDocument file = IniDocument::parse(
        "orphan=1\r\n"
        "; a comment\r\n"
        "[Other]\r\n"
        "sB20=7\r\n"
        "  [ SETTING ]  \n"
        "  sb20  =  53  \n"
        ";Label=commented\n"
        "no equals sign here\n"
        "Label=  two words \r\n"
        "sB20=99\n"
        "Empty=\n"
        "[setting\n"
        "Item=3\n"
        "[setting]\n"
        "iP=14");
    struct Case {
        const char* key;
        const char* expected;  // nullptr: missing
    };
    const Case cases[] = {
        {"sB20", "53"}, {"SB20", "53"}, {"Label", "two words"}, {"Empty", ""}, {"Item", "3"},
        {"orphan", nullptr}, {";Label", nullptr}, {"iP", nullptr}, {"no equals sign here", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto value = file.value("setting", c.key);
        if (c.expected == nullptr) {
            EXPECT_FALSE(value);
        } else {
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, c.expected);
        }
    }
    EXPECT_EQ(file.value("other", "sB20"), "7");
}

TEST(IniDocument, WritingAKeyKeepsEverythingElse) {
    IniDocument file = IniDocument::parse(
        "; kept\n"
        "[setting]\n"
        "sB40=33\n"
        "Custom = mine\n"
        "\n"
        "[Other]\n"
        "x=1");
    file.set("setting", "SB40", "37");
    file.set("setting", "Label", "F");
    file.set("extra", "k", "v");
    EXPECT_EQ(file.serialize(),
              "; kept\r\n"
              "[setting]\r\n"
              "SB40=37\r\n"
              "Custom = mine\r\n"
              "Label=F\r\n"
              "\r\n"
              "[Other]\r\n"
              "x=1\r\n"
              "[extra]\r\n"
              "k=v\r\n");
}

TEST(IniDocument, AnEmptyFileGetsTheSection) {
    IniDocument file = IniDocument::parse("");
    file.set("setting", "sB40", "33");
    file.set("setting", "sB80", "17");
    EXPECT_EQ(file.serialize(), "[setting]\r\nsB40=33\r\nsB80=17\r\n");
}

TEST(Cp1251, CyrillicAndEveryByteSurviveTheRoundTrip) {
    EXPECT_EQ(utf8ToCp1251("Порт Ёё №"), "\xCF\xEE\xF0\xF2 \xA8\xB8 \xB9");
    EXPECT_EQ(cp1251ToUtf8("\xCF\xEE\xF0\xF2 \xA8\xB8 \xB9"), "Порт Ёё №");
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(everyByte)), everyByte);
}

TEST(Cp1251, WhatItCannotHoldBecomesAQuestionMark) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    };
    const Case cases[] = {
        {"日本", "??"}, {"a\xF0\x9F\x93\xBB" "b", "a?b"}, {"\xFF" "a", "?a"}, {"\xD0", "?"}, {"\xE2\x82", "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

}  // namespace
}  // namespace tovirel
