#include "rigctl/connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/first_start_radio.h"

namespace tovirel::rigctl {
namespace {

using testing_support::FirstStartRadio;
using Next = Connection::Next;

// A client's socket that takes every answer until the one it is told to
// refuse, and the refusals it was told.
struct RecordingClient : AnswerSink {
    bool send(std::string_view text) override {
        if (sends++ == refusedSend) return false;
        received += text;
        return true;
    }
    void refused(const Refusal& refusal) override { refusals.push_back(refusal); }

    int refusedSend = -1;
    int sends = 0;
    std::string received;
    std::vector<Refusal> refusals;
};

// No bound on the lines answered at once.
constexpr std::size_t kEveryLine = SIZE_MAX;

struct Read {
    std::string bytes;
    std::string answered;  // what the client has received after this read
};

struct Case {
    const char* name;
    std::vector<Read> reads;
    Next last;  // every earlier read keeps the client
    int refusedSend = -1;
    std::int64_t hz = 7'000'000;  // the frequency the radio ends on
};

TEST(RigctlConnection, AnswersLinesAndSaysWhenToLetTheClientGo) {
    const std::string longest(kMaxLineLength, 'f');
    std::string everyF;
    for (char command : longest) everyF += command == 'f' ? "7000000\n" : "";
    const Case cases[] = {
        {"a line in pieces",
         {{"\\get_pow", ""}, {"erstat \\chk", ""}, {"_vfo\r", ""}, {"\n", "1\n0\n"}},
         Next::Serve},
        {"several lines in one read",
         {{"f\nF 14074000.000000\r\n+f\nt\n", "7000000\nRPRT 0\nget_freq:\nFrequency: 14074000\nRPRT 0\n0\n"}},
         Next::Serve,
         -1,
         14'074'000},
        {"a line ended in the next read", {{"f\nF 707", "7000000\n"}, {"4000\n", "7000000\nRPRT 0\n"}}, Next::Serve,
         -1, 7'074'000},
        {"an empty line answers nothing", {{"\n\r\n", ""}}, Next::Serve},
        {"quit after earlier answers",
         {{"f\n", "7000000\n"}, {"F 7074000\nf q\nF 14074000\n", "7000000\nRPRT 0\n7074000\nRPRT 0\n"}},
         Next::LetGo,
         -1,
         7'074'000},
        {"quit alone", {{"q\n", "RPRT 0\n"}}, Next::LetGo},
        {"quit is not taken before its line ends", {{"\\q", ""}, {"uit\n", "RPRT 0\n"}}, Next::LetGo},
        {"the longest line is answered", {{longest + "\n", everyF}}, Next::Serve},
        {"an over-long line", {{longest + "f\n", "RPRT -8\n"}}, Next::LetGoOverlong},
        {"an over-long line over two reads",
         {{"f\n" + longest.substr(0, 600), "7000000\n"}, {longest.substr(0, 600), "7000000\nRPRT -8\n"}},
         Next::LetGoOverlong},
        {"an over-long line after a quit is not answered", {{"q\n" + longest + "f\n", "RPRT 0\n"}}, Next::LetGo},
        {"an over-long line lets go even when its answer is refused",
         {{"F 7074000\n" + longest + "f\n", "RPRT 0\n"}},
         Next::LetGoOverlong,
         1,
         7'074'000},
        {"a refused answer lets go and ends the read",
         {{"F 7074000\nF 14074000\n", ""}},
         Next::LetGo,
         0,
         7'074'000},
        {"a later refused answer",
         {{"f\n", "7000000\n"}, {"F 7074000\nf\nF 14074000\n", "7000000\nRPRT 0\n"}},
         Next::LetGo,
         2,
         7'074'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstStartRadio radio;
        Connection connection;
        RecordingClient client;
        client.refusedSend = c.refusedSend;
        for (std::size_t k = 0; k < c.reads.size(); ++k) {
            connection.take(c.reads[k].bytes);
            const Next next = connection.answer(radio.rig, client, kEveryLine).next;
            EXPECT_EQ(client.received, c.reads[k].answered) << "read " << k;
            EXPECT_EQ(next, k + 1 == c.reads.size() ? c.last : Next::Serve) << "read " << k;
        }
        EXPECT_EQ(radio.rig.frequencyHz().value_or(0), c.hz);
    }
}

// Each client has its own unfinished line.
TEST(RigctlConnection, ClientsKeepTheirOwnPieces) {
    FirstStartRadio radio;
    SessionRig& rig = radio.rig;
    Connection first;
    Connection second;
    RecordingClient firstClient;
    RecordingClient secondClient;
    const auto feed = [&rig](Connection& connection, std::string_view bytes, RecordingClient& client) {
        connection.take(bytes);
        return connection.answer(rig, client, kEveryLine).next;
    };
    EXPECT_EQ(feed(first, "F 1407", firstClient), Next::Serve);
    EXPECT_EQ(feed(second, "\\get_po", secondClient), Next::Serve);
    EXPECT_EQ(feed(first, "4000\n", firstClient), Next::Serve);
    EXPECT_EQ(feed(second, "werstat\n", secondClient), Next::Serve);
    EXPECT_EQ(firstClient.received, "RPRT 0\n");
    EXPECT_EQ(secondClient.received, "1\n");
    EXPECT_EQ(rig.frequencyHz().value_or(0), 14'074'000);
}

// The lines beyond a turn's share wait, the over-long line's answer after them.
TEST(RigctlConnection, AnswersNoMoreLinesThanItIsGivenAndTheRestWait) {
    FirstStartRadio radio;
    Connection connection;
    RecordingClient client;
    connection.take("f\nF 1\nF 7074000\n" + std::string(kMaxLineLength + 1, 'f') + "\nf\n");
    struct Turn {
        std::size_t most;
        Connection::Answered answered;
        std::string received;
        bool waiting;
    };
    const Turn turns[] = {
        {0, {Next::Serve, 0}, "", true},
        {2, {Next::Serve, 2}, "7000000\nRPRT -1\n", true},
        {1, {Next::LetGoOverlong, 1}, "7000000\nRPRT -1\nRPRT 0\nRPRT -8\n", true},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.most);
        const Connection::Answered answered = connection.answer(radio.rig, client, turn.most);
        EXPECT_EQ(answered.next, turn.answered.next);
        EXPECT_EQ(answered.lines, turn.answered.lines);
        EXPECT_EQ(client.received, turn.received);
        EXPECT_EQ(connection.waiting(), turn.waiting);
    }
    EXPECT_EQ(client.refusals, (std::vector<Refusal>{{"F 1", kInvalidArgument},
                                                     {std::string(32, 'f') + "...", kProtocolError}}));
    EXPECT_EQ(radio.rig.frequencyHz().value_or(0), 7'074'000);
}

TEST(RigctlConnection, WaitsForNothingOnceItsLinesAreAnswered) {
    FirstStartRadio radio;
    Connection connection;
    RecordingClient client;
    EXPECT_FALSE(connection.waiting());
    connection.take("f\nf");
    EXPECT_TRUE(connection.waiting());
    EXPECT_EQ(connection.answer(radio.rig, client, kEveryLine).lines, 1u);
    EXPECT_FALSE(connection.waiting()) << "an unfinished line is not waiting";
    connection.take("\n");
    EXPECT_TRUE(connection.waiting());
}

}  // namespace
}  // namespace tovirel::rigctl
