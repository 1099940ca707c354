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
              "; kept\n"
              "[setting]\n"
              "SB40=37\n"
              "Custom = mine\n"
              "Label=F\n"
              "\n"
              "[Other]\n"
              "x=1\n"
              "[extra]\n"
              "k=v\n");
}

TEST(IniDocument, NewLinesEndLikeTheFilesFirstLineAndOldOnesKeepTheirEndings) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;  // once sB40 is set to 1 and Label to F
    };
    const Case cases[] = {
        {"new file", "", "[setting]\r\nsB40=1\r\nLabel=F\r\n"},
        {"LF", "[setting]\nsB40=0\n", "[setting]\nsB40=1\nLabel=F\n"},
        {"CR LF", "[setting]\r\nsB40=0\r\n", "[setting]\r\nsB40=1\r\nLabel=F\r\n"},
        {"mixed: the first line rules", "; x\n[setting]\r\nsB40=0\r\n", "; x\n[setting]\r\nsB40=1\r\nLabel=F\n"},
        {"unterminated last line", "[setting]\nsB40=0", "[setting]\nsB40=1\nLabel=F\n"},
        {"lone CR at the end", "[setting]\r\nsB40=0\r", "[setting]\r\nsB40=1\r\nLabel=F\r\n"},
        {"one line, no ending", "; x", "; x\r\n[setting]\r\nsB40=1\r\nLabel=F\r\n"},
        {"other section last", "[setting]\nsB40=0\n[o]\ny=2", "[setting]\nsB40=1\nLabel=F\n[o]\ny=2"},
        {"blank lines kept after the keys", "[setting]\n\nsB40=0\n\n\n", "[setting]\n\nsB40=1\nLabel=F\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument file = IniDocument::parse(c.before);
        file.set("setting", "sB40", "1");
        file.set("setting", "Label", "F");
        EXPECT_EQ(file.serialize(), c.after);
    }
}

TEST(IniDocument, AValueEndingInCarriageReturnReadsBackWhole) {
    const char* files[] = {"", "[setting]\nLabel=old\n", "[setting]\r\nLabel=old\r\n", "[setting]\nLabel=old",
                           "[setting]\nx=1\n"};
    for (const char* before : files) {
        SCOPED_TRACE(before);
        IniDocument file = IniDocument::parse(before);
        file.set("setting", "Label", "F\r");
        file.set("setting", "iP", "7");
        const IniDocument again = IniDocument::parse(file.serialize());
        EXPECT_EQ(again.value("setting", "Label"), "F\r");
        EXPECT_EQ(again.value("setting", "iP"), "7");
    }
}

TEST(IniDocument, AByteOrderMarkIsNoPartOfTheFirstHeaderAndIsKept) {
    const std::string bom = "\xEF\xBB\xBF";
    IniDocument file = IniDocument::parse(bom + "[setting]\r\niP=14\r\n");
    EXPECT_TRUE(file.hasUtf8ByteOrderMark());
    EXPECT_EQ(file.value("setting", "iP"), "14");
    file.set("setting", "iP", "3");
    file.set("setting", "Label", "F");
    EXPECT_EQ(file.serialize(), bom + "[setting]\r\niP=3\r\nLabel=F\r\n");

    IniDocument onlyTheMark = IniDocument::parse(bom);
    onlyTheMark.set("setting", "iP", "7");
    EXPECT_EQ(onlyTheMark.serialize(), bom + "[setting]\r\niP=7\r\n");
    EXPECT_FALSE(IniDocument::parse("[setting]\r\n").hasUtf8ByteOrderMark());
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

TEST(Utf8, OnlyWellFormedSequencesAreValid) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"Радио Ёё №", true},
        {"\xE2\x82\xAC", true},                   // euro sign
        {"\xF0\x9F\x93\xBB", true},               // U+1F4FB
        {"\xEF\xBF\xBD", true},                   // U+FFFD itself
        {"\xD0\xE0\xE4\xE8\xEE", false},          // Windows-1251 "Радио"
        {"\xC0\xAF", false},                       // overlong '/'
        {"\xE0\x80\xAF", false},                   // overlong '/'
        {"\xED\xA0\x80", false},                   // a surrogate
        {"\xF4\x90\x80\x80", false},               // past U+10FFFF
        {"\xF0\x9F\x93", false},                   // cut short at the end
        {"\xF0\x9F\x93" "A", false},               // cut short before a letter
        {"\x80", false},                           // a stray continuation
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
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
