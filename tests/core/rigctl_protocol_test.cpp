#include "rigctl/protocol.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"

#include <string>
#include <vector>

#include "rigctl/line_assembler.h"
#include "tests/support/first_start_radio.h"
#include "tuning/session.h"

namespace tovirel::rigctl {
namespace {

using testing_support::FirstStartRadio;
using testing_support::RecordingSender;

struct Exchange {
    std::string request;
    std::string reply;
};

class RigctlProtocolTest : public ::testing::Test {
protected:
    std::string ask(std::string_view line) { return answerLine(rig, line).text; }

    // Each request to a radio of its own.
    static void expectReplies(const std::vector<Exchange>& exchanges) {
        for (const Exchange& exchange : exchanges) {
            FirstStartRadio radio;
            EXPECT_EQ(answerLine(radio.rig, exchange.request).text, exchange.reply) << "request: " << exchange.request;
        }
    }

    FirstStartRadio radio;
    RecordingSender& sender = radio.sender;
    Session& session = radio.session;
    SessionRig& rig = radio.rig;
};

TEST_F(RigctlProtocolTest, PlainAnswers) {
    expectReplies({
        {"f", "7000000\n"},
        {"\\get_freq", "7000000\n"},
        {"F 7160000.000000", "RPRT 0\n"},
        {"\\set_freq 7160000", "RPRT 0\n"},
        {"F 7.074e6", "RPRT 0\n"},
        {"m", "LSB\n2400\n"},
        {"\\get_mode", "LSB\n2400\n"},
        {"M USB -1", "RPRT 0\n"},
        {"\\set_mode PKTUSB 3000", "RPRT 0\n"},
        {"v", "VFOA\n"},
        {"V VFOA", "RPRT 0\n"},
        {"\\set_vfo currVFO", "RPRT 0\n"},
        {"s", "0\nVFOA\n"},
        {"S 0 VFOA", "RPRT 0\n"},
        {"\\set_split_vfo 0 VFOA", "RPRT 0\n"},
        {"t", "0\n"},
        {"\\get_powerstat", "1\n"},
        {"\\set_powerstat 1", "RPRT 0\n"},
        {"\\set_powerstat 0", "RPRT 0\n"},
        {"\\chk_vfo", "0\n"},
        {"\\get_lock_mode", "0\n"},
        {"\\set_lock_mode 0", "RPRT 0\n"},
        {"_", "Tovirel shortwave synthesizer\n"},
        {"\\get_info", "Tovirel shortwave synthesizer\n"},
        {"", ""},
        {" \t ", ""},
        {"  f  ", "7000000\n"},
        {"f\r", "7000000\n"},
    });
}

TEST_F(RigctlProtocolTest, Refusals) {
    expectReplies({
        {"F 3419999.000000", "RPRT -1\n"},
        {"F 14400000.000000", "RPRT -1\n"},
        {"F 10000000", "RPRT -1\n"},
        {"F -7000000", "RPRT -1\n"},
        {"F 0", "RPRT -1\n"},
        {"F nan", "RPRT -1\n"},
        {"F inf", "RPRT -1\n"},
        {"F 1e300", "RPRT -1\n"},
        {"F 7,16", "RPRT -1\n"},
        {"F 7160000Hz", "RPRT -1\n"},
        {"F", "RPRT -1\n"},
        {"M", "RPRT -1\n"},
        {"M USB", "RPRT -1\n"},
        {"M XYZ -1", "RPRT -1\n"},
        {"M usb -1", "RPRT -1\n"},
        {"M USB wide", "RPRT -1\n"},
        {"M USB -2", "RPRT -1\n"},
        {"V", "RPRT -1\n"},
        {"V VFOB", "RPRT -11\n"},
        {"V Q", "RPRT -1\n"},
        {"T 0", "RPRT 0\n"},
        {"\\set_ptt 0", "RPRT 0\n"},
        {"T 1", "RPRT -11\n"},
        {"T 2", "RPRT -11\n"},
        {"T 3", "RPRT -11\n"},
        {"T 4", "RPRT -1\n"},
        {"T -1", "RPRT -1\n"},
        {"T on", "RPRT -1\n"},
        {"T", "RPRT -1\n"},
        {"\\set_powerstat", "RPRT -1\n"},
        {"\\set_powerstat 2", "RPRT -1\n"},
        {"\\set_powerstat on", "RPRT -1\n"},
        {"\\set_lock_mode 1", "RPRT -11\n"},
        {"\\set_lock_mode 2", "RPRT -1\n"},
        {"\\set_lock_mode on", "RPRT -1\n"},
        {"\\set_lock_mode", "RPRT -1\n"},
        {"\\get_lock", "RPRT -11\n"},
        {"x", "RPRT -11\n"},
        {"S 1 VFOA", "RPRT -11\n"},
        {"S 2 VFOA", "RPRT -1\n"},
        {"S 0", "RPRT -1\n"},
        {"P 0", "RPRT -11\n"},
        {"9", "RPRT -11\n"},
        {"\\", "RPRT -11\n"},
        {"\\nothing", "RPRT -11\n"},
        {"\\get_freqs", "RPRT -11\n"},
        {"(", "RPRT -11\n"},
        {"\\chk_vfo\\get_powerstat", "RPRT -11\n"},
        {"\xD0\xA4", "RPRT -11\n"},
        {std::string("f\0", 2), "RPRT -8\n"},
        {"f\x01", "RPRT -8\n"},
        {"\x1b[A", "RPRT -8\n"},
        {"f\x7f", "RPRT -8\n"},
        {"f\nf", "RPRT -8\n"},
    });
}

TEST_F(RigctlProtocolTest, ExtendedAnswers) {
    expectReplies({
        {"+f", "get_freq:\nFrequency: 7000000\nRPRT 0\n"},
        {";f", "get_freq:;Frequency: 7000000;RPRT 0\n"},
        {"|f", "get_freq:|Frequency: 7000000|RPRT 0\n"},
        {",f", "get_freq:,Frequency: 7000000,RPRT 0\n"},
        {"+\\get_freq", "get_freq:\nFrequency: 7000000\nRPRT 0\n"},
        {"+ f", "get_freq:\nFrequency: 7000000\nRPRT 0\n"},
        {"+F 7200000", "set_freq: 7200000\nRPRT 0\n"},
        {";F 7200000", "set_freq: 7200000;RPRT 0\n"},
        {"+F 1", "set_freq: 1\nRPRT -1\n"},
        {"+F", "set_freq:\nRPRT -1\n"},
        {"+m", "get_mode:\nMode: LSB\nPassband: 2400\nRPRT 0\n"},
        {"|m", "get_mode:|Mode: LSB|Passband: 2400|RPRT 0\n"},
        {"+M USB -1", "set_mode: USB -1\nRPRT 0\n"},
        {"+M XYZ -1", "set_mode: XYZ -1\nRPRT -1\n"},
        {"+v", "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
        {"+V VFOA", "set_vfo: VFOA\nRPRT 0\n"},
        {"+s", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
        {"+S 0 VFOA", "set_split_vfo: 0 VFOA\nRPRT 0\n"},
        {"+t", "get_ptt:\nPTT: 0\nRPRT 0\n"},
        {"+T 0", "set_ptt: 0\nRPRT 0\n"},
        {"+T 1", "set_ptt: 1\nRPRT -11\n"},
        {"+\\get_powerstat", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
        {"+\\set_powerstat 1", "set_powerstat: 1\nRPRT 0\n"},
        {"+\\chk_vfo", "ChkVFO: 0\n"},
        {";\\chk_vfo", "ChkVFO: 0\n"},
        {"+\\get_lock_mode", "get_lock_mode:\nLocked: 0\nRPRT 0\n"},
        {";\\get_lock_mode", "get_lock_mode:;Locked: 0;RPRT 0\n"},
        {"+\\set_lock_mode 0", "set_lock_mode: 0\nRPRT 0\n"},
        {"+\\set_lock_mode 1", "set_lock_mode: 1\nRPRT -11\n"},
        {"+_", "get_info:\nInfo: Tovirel shortwave synthesizer\nRPRT 0\n"},
        {"+x", "RPRT -11\n"},
        {"+", ""},
        {"+ ", ""},
        {"++f", "get_freq:+Frequency: 7000000+RPRT 0\n"},
        {"+;f", "get_freq:;Frequency: 7000000;RPRT 0\n"},
        {";+f", "get_freq:;Frequency: 7000000;RPRT 0\n"},
        {"; f", "get_freq:;Frequency: 7000000;RPRT 0\n"},
        {"+ +f", "get_freq:\nFrequency: 7000000\nRPRT 0\n"},
        {"+(f", "RPRT -11\n"},
    });
}

TEST_F(RigctlProtocolTest, SeveralCommandsOnOneLine) {
    expectReplies({
        {"+f +m +v",
         "get_freq:\nFrequency: 7000000\nRPRT 0\nget_mode:\nMode: LSB\nPassband: 2400\nRPRT 0\n"
         "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
        {"f m", "7000000\nLSB\n2400\n"},
        {"F 14074000.000000 f m", "RPRT 0\n14074000\nUSB\n2400\n"},
        {"+F 14074000 f", "set_freq: 14074000\nRPRT 0\n14074000\n"},
        {";f |v", "get_freq:;Frequency: 7000000;RPRT 0\nget_vfo:|VFO: VFOA|RPRT 0\n"},
        {"M USB -1 m", "RPRT 0\nUSB\n2400\n"},
        {"\\get_lock_mode M USB 2400 m", "0\nRPRT 0\nUSB\n2400\n"},
        {"f x f", "7000000\nRPRT -11\n"},
        {"F 1 f", "RPRT -1\n7000000\n"},
        {"\\set_powerstat 0 \\get_powerstat", "RPRT 0\n0\n"},
        {"F f", "RPRT -1\n"},
    });
}

// As rigctld reads a line: one command after another, a letter needing no
// blank before the next, each command's prefix its own.
TEST_F(RigctlProtocolTest, ALineIsReadAsAStreamOfCommands) {
    expectReplies({
        {"fmv", "7000000\nLSB\n2400\nVFOA\n"},
        {"ff", "7000000\n7000000\n"},
        {"fm", "7000000\nLSB\n2400\n"},
        {"st_", "0\nVFOA\n0\nTovirel shortwave synthesizer\n"},
        {"tT 0 t", "0\nRPRT 0\n0\n"},
        {"F 7074000 M USB 2400 f m", "RPRT 0\nRPRT 0\n7074000\nUSB\n2400\n"},
        {"F\t7074000\tf", "RPRT 0\n7074000\n"},
        {"S 0 VFOA s", "RPRT 0\n0\nVFOA\n"},
        {"+fm", "get_freq:\nFrequency: 7000000\nRPRT 0\nLSB\n2400\n"},
        {";fm", "get_freq:;Frequency: 7000000;RPRT 0\nLSB\n2400\n"},
        {"+f+m", "get_freq:\nFrequency: 7000000\nRPRT 0\nget_mode:\nMode: LSB\nPassband: 2400\nRPRT 0\n"},
        {"f;v", "7000000\nget_vfo:;VFO: VFOA;RPRT 0\n"},
        {"\\get_freq f", "7000000\n7000000\n"},
        {"f\\get_freq", "7000000\n7000000\n"},
        {"f+\\get_vfo v", "7000000\nget_vfo:\nVFO: VFOA\nRPRT 0\nVFOA\n"},
        {"\\chk_vfo\t\\get_powerstat", "0\n1\n"},
        {"#", ""},
        {"#f", ""},
        {"  # f", ""},
        {"f#m", "7000000\n"},
        {"+#f", ""},
        {"F 7074000 # set", "RPRT 0\n"},
        {"M USB # passband", "RPRT -1\n"},
        {"fx", "7000000\nRPRT -11\n"},
        {"f9f", "7000000\nRPRT -11\n"},
    });
}

// Never guessed at: rigctld would read F7080000 as 80 kHz. The rest of the
// line cannot be told apart from the glued argument.
TEST_F(RigctlProtocolTest, AnArgumentGluedToItsLetterIsRefused) {
    expectReplies({
        {"F7080000", "RPRT -1\n"},
        {"F7080000 f", "RPRT -1\n"},
        {"fF7080000", "7000000\nRPRT -1\n"},
        {"T0", "RPRT -1\n"},
        {"MUSB 2400 m", "RPRT -1\n"},
        {"F#", "RPRT -1\n"},
        {"+F7080000", "set_freq:\nRPRT -1\n"},
        {";V\\VFOA", "set_vfo:;RPRT -1\n"},
        {"\\set_freq7080000", "RPRT -11\n"},
    });
    EXPECT_EQ(ask("F7080000"), "RPRT -1\n");
    EXPECT_TRUE(sender.words.empty()) << "nothing tuned";
}

TEST_F(RigctlProtocolTest, QuitClosesAndEndsTheLine) {
    struct Case {
        const char* request;
        const char* reply;
        bool close;
    };
    const Case cases[] = {
        {"q", "RPRT 0\n", true},
        {"Q", "RPRT 0\n", true},
        {"+q", "RPRT 0\n", true},
        {";q", "RPRT 0\n", true},
        {"f q f", "7000000\nRPRT 0\n", true},
        {"fq", "7000000\nRPRT 0\n", true},
        {"qf", "RPRT 0\n", true},
        {"\\quit", "RPRT 0\n", true},
        {"f", "7000000\n", false},
        {"x q", "RPRT -11\n", false},
        {"#q", "", false},
    };
    for (const Case& c : cases) {
        const Reply reply = answerLine(rig, c.request);
        EXPECT_EQ(reply.text, c.reply) << c.request;
        EXPECT_EQ(reply.close, c.close) << c.request;
    }
}

TEST_F(RigctlProtocolTest, ALineOfAtMostOneKibibyteIsRunAndALongerOneRefused) {
    std::string longest;
    while (longest.size() < kMaxLineLength) longest += "f ";
    const Reply taken = answerLine(rig, longest);
    EXPECT_FALSE(taken.close);
    EXPECT_EQ(taken.text.size(), std::string("7000000\n").size() * kMaxLineLength / 2);

    const Reply refused = answerLine(rig, "F 1 " + longest);
    EXPECT_EQ(refused.text, "RPRT -8\n");
    EXPECT_TRUE(refused.close);
    EXPECT_EQ(refused.refusals, (std::vector<Refusal>{{"F 1 f f f f f f f f f f f f f f ...", kProtocolError}}))
        << "told by its start";
    const Reply fromItsStart = overlongLineReply("F 1");
    EXPECT_EQ(fromItsStart.text, "RPRT -8\n");
    EXPECT_TRUE(fromItsStart.close);
    EXPECT_EQ(fromItsStart.refusals, (std::vector<Refusal>{{"F 1...", kProtocolError}}));
}

// What the service's journal tells: each command answered with another
// status than 0, as the client wrote it.
TEST_F(RigctlProtocolTest, EachRefusedCommandIsToldAsSentWithItsStatus) {
    struct Case {
        std::string line;
        std::vector<Refusal> refusals;
    };
    const Case cases[] = {
        {"f", {}},
        {"F 7074000 T 0 \\set_powerstat 1", {}},
        {"F 1", {{"F 1", kInvalidArgument}}},
        {"f  F   1\t m", {{"F   1", kInvalidArgument}}},
        {"+F 1 ;T 1 f", {{"+F 1", kInvalidArgument}, {";T 1", kNotAvailable}}},
        {"+ F 1", {{"+ F 1", kInvalidArgument}}},
        {"T 0 T 1", {{"T 1", kNotAvailable}}},
        {"\\set_ptt 2", {{"\\set_ptt 2", kNotAvailable}}},
        {"F", {{"F", kInvalidArgument}}},
        {"f M USB", {{"M USB", kInvalidArgument}}},
        {"f x y  z ", {{"x y  z", kNotAvailable}}},
        {"V VFOB", {{"V VFOB", kNotAvailable}}},
        {"f\x01", {{"f\x01", kProtocolError}}},
        {"F 1 q F 1", {{"F 1", kInvalidArgument}}},
        {"+", {}},
        {"fF 1m", {{"F 1m", kInvalidArgument}}},
        {"f M USB  # no passband", {{"M USB", kInvalidArgument}}},
        {"f+x y ", {{"+x y", kNotAvailable}}},
        {"f F7080000  f ", {{"F7080000  f", kInvalidArgument}}},
    };
    for (const Case& c : cases) {
        FirstStartRadio radio;
        EXPECT_EQ(answerLine(radio.rig, c.line).refusals, c.refusals) << c.line;
    }
}

TEST_F(RigctlProtocolTest, DumpStateIsProtocolVersionOneWithTheBandsAsReceiveRanges) {
    const std::string expected =
        "1\n2\n0\n"
        "3420000.000000 3820000.000000 0xc -1 -1 0x1 0x1\n"
        "6980000.000000 7380000.000000 0xc -1 -1 0x1 0x1\n"
        "14000000.000000 14400000.000000 0xc -1 -1 0x1 0x1\n"
        "0 0 0 0 0 0 0\n"
        "0 0 0 0 0 0 0\n"
        "0xc 1\n0 0\n0xc 2400\n0 0\n"
        "0\n0\n0\n0\n"
        "\n\n"
        "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n"
        "vfo_ops=0x0\nptt_type=0x0\ntargetable_vfo=0x0\nhas_set_vfo=0\nhas_get_vfo=0\n"
        "has_set_freq=1\nhas_get_freq=1\nhas_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\n"
        "has_mW2power=0\ntimeout=0\nrig_model=2\ndone\n";
    EXPECT_EQ(ask("\\dump_state"), expected);

    const std::string extended = ask("+\\dump_state");
    EXPECT_EQ(extended.substr(0, 14), "dump_state:\n1\n");
    EXPECT_TRUE(extended.ends_with("\ndone\nRPRT 0\n"));
}

TEST_F(RigctlProtocolTest, DumpCapsTellsWhatTheLoggersLookFor) {
    for (const char* request : {"\\dump_caps", "1", "+\\dump_caps"}) {
        const std::string caps = ask(request);
        SCOPED_TRACE(request);
        for (const char* line : {"\nCan set Power Stat:\tY\n", "\nCan get Power Stat:\tY\n", "\nCan get VFO:\tN\n",
                                 "\nCan send Morse:\tN\n", "\nCan send Voice:\tN\n", "\nCan set Frequency:\tY\n",
                                 "\nMode list: USB LSB \n", "\nCan set Mode:\tY\n"}) {
            EXPECT_NE(caps.find(line), std::string::npos) << line;
        }
        EXPECT_EQ(caps.find("RPRT") == std::string::npos, request[0] != '+');
    }
    EXPECT_TRUE(ask("+\\dump_caps").ends_with("\nRPRT 0\n"));
}

TEST_F(RigctlProtocolTest, FrequenciesAreReadAsClientsWriteThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"7074000.000000", "7074000\n"},
        {"7.074e6", "7074000\n"},
        {".7074E+7", "7074000\n"},
        {"707400000e-2", "7074000\n"},
        {"7074000.5", "7074001\n"},
        {"7074000.4999999", "7074000\n"},
        {"0000000000000000000000007074000", "7074000\n"},
        {"7074000.000000000000000000000001", "7074000\n"},
        {"7074000000000000000000000e-18", "7074000\n"},
    };
    for (const auto& [text, frequency] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ask(std::string("F ") + text), "RPRT 0\n");
        EXPECT_EQ(ask("f"), frequency);
        EXPECT_EQ(ask("F 14100000"), "RPRT 0\n");
    }
    expectReplies({
        {"F .", "RPRT -1\n"},
        {"F 7e", "RPRT -1\n"},
        {"F 7.07e6.1", "RPRT -1\n"},
        {"F +7074000", "RPRT -1\n"},
        {"F 1e12", "RPRT -1\n"},
        {"F 999999999999.5", "RPRT -1\n"},
        {"F 1e99999", "RPRT -1\n"},
    });
}

TEST_F(RigctlProtocolTest, CommandsActOnTheSharedSession) {
    EXPECT_EQ(ask("F 7074000.000000"), "RPRT 0\n");
    EXPECT_EQ(sender.words, std::vector<std::string>{"000001000110100011001001"});
    EXPECT_EQ(session.displayText(), " 7.080000");
    EXPECT_EQ(ask("f"), "7074000\n");

    EXPECT_EQ(ask("F 14400000.000000"), "RPRT -1\n");
    EXPECT_EQ(sender.words.size(), 1u) << "a refused frequency sends nothing";
    EXPECT_EQ(ask("f"), "7074000\n");

    EXPECT_EQ(ask("\\set_powerstat 0"), "RPRT 0\n");
    EXPECT_EQ(session.powerCaption(), powerOnCaption());
    EXPECT_EQ(sender.words.back(), "000001000110100001001001");
    EXPECT_EQ(ask("\\get_powerstat"), "0\n");
    EXPECT_EQ(ask("\\set_powerstat 1 \\get_powerstat"), "RPRT 0\n1\n");
    EXPECT_EQ(session.powerCaption(), powerOffCaption());

    EXPECT_EQ(ask("M PKTUSB 3000"), "RPRT 0\n");
    EXPECT_EQ(ask("M USB -1 m"), "RPRT 0\nUSB\n3000\n") << "-1 keeps the passband";
    EXPECT_EQ(ask("M CW 0 m"), "RPRT 0\nCW\n2400\n") << "0 asks for the default";
    EXPECT_EQ(sender.words.size(), 3u) << "modes are remembered, not sent";
}

TEST_F(RigctlProtocolTest, NoChannelOnShowHasNoFrequencyToReport) {
    session.state().Band = kBand20;
    session.state().ChanCode20 = 0;
    session.state().FreqText20.clear();
    session.refresh();
    EXPECT_EQ(ask("f"), "RPRT -11\n");
    EXPECT_EQ(ask("+f"), "get_freq:\nRPRT -11\n");
}

TEST(RigctlLineAssembler, CutsChunksIntoLines) {
    const std::string longest(kMaxLineLength, 'f');
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        bool overlong;
    };
    const Case cases[] = {
        {{"f\n"}, {"f"}, false},
        {{"f\r\n"}, {"f"}, false},
        {{"f"}, {}, false},
        {{"f\r", "\n"}, {"f"}, false},
        {{"+f +m", " +v\n"}, {"+f +m +v"}, false},
        {{"f\nm\n\nv"}, {"f", "m", ""}, false},
        {{"f\n", "m\r\n", "v\n"}, {"f", "m", "v"}, false},
        {{"a\rb\n"}, {"a\rb"}, false},
        {{longest + "\n"}, {longest}, false},
        {{longest + "\r\n"}, {longest}, false},
        {{longest.substr(0, 600), longest.substr(600), "\r", "\n"}, {longest}, false},
        {{longest + "f\n"}, {}, true},
        {{longest + "f\r\n"}, {}, true},
        {{"f\n" + longest + "ff"}, {"f"}, true},
        {{longest.substr(0, 600), longest.substr(0, 600), "\n"}, {}, true},
        {{longest + "\r\r\n"}, {}, true},
        {{longest + "ff", "f\n", "m\n"}, {}, true},
    };
    for (const Case& c : cases) {
        LineAssembler assembler;
        std::vector<std::string> lines;
        bool overlong = false;
        for (const std::string& chunk : c.chunks) {
            const std::vector<std::string> fed = assembler.feed(chunk);
            lines.insert(lines.end(), fed.begin(), fed.end());
            overlong = assembler.refused();
        }
        EXPECT_EQ(lines, c.lines) << c.chunks.front().substr(0, 20);
        EXPECT_EQ(overlong, c.overlong) << c.chunks.front().substr(0, 20);
        EXPECT_EQ(assembler.overlongStart().empty(), !c.overlong);
    }
}

TEST(RigctlLineAssembler, KeepsTheStartOfAnOverlongLineAndNoMore) {
    LineAssembler assembler;
    const std::string overlong = "F 1 " + std::string(3 * kMaxLineLength, 'x');
    EXPECT_EQ(assembler.feed("f\n" + overlong + "\nm\n"), std::vector<std::string>{"f"});
    EXPECT_TRUE(assembler.refused());
    EXPECT_EQ(assembler.overlongStart(), overlong.substr(0, kMaxLineLength + 1));
    EXPECT_TRUE(assembler.feed("f\n").empty());
    EXPECT_EQ(assembler.overlongStart(), overlong.substr(0, kMaxLineLength + 1));
}

}  // namespace
}  // namespace tovirel::rigctl
