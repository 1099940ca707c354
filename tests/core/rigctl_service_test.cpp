#include "rigctl/service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rigctl/service_setting.h"
#include "tests/support/first_start_radio.h"
#include "tests/support/recording_journal.h"

namespace tovirel::rigctl {
namespace {

using namespace std::chrono_literals;
using testing_support::FirstStartRadio;
using testing_support::RecordingJournal;

// Sockets the test plays the system for: clients it connects, their bytes
// and hang-ups, and what the service did with each.
class FakeSockets final : public ServiceSockets {
public:
    struct Client {
        net::PeerAddress peer;
        std::string unread;  // sent by the client, not yet read by the service
        bool hungUp = false;
        bool reading = true;  // false: its answers no longer fit
        std::string answers;
        bool sendingEnded = false;
        bool closed = false;
    };

    // A client that waits to be accepted, from 127.0.0.1 or `from`, at a
    // port of its own.
    ClientSocket connect(const net::IpAddress& from = net::kIpv4Loopback) {
        const ClientSocket socket = nextSocket_++;
        clients[socket].peer = {from, static_cast<std::uint16_t>(50000 + socket)};
        waiting_.push_back(socket);
        return socket;
    }

    Listening startListening(const net::IpAddress& address, std::uint16_t port) override {
        if (address == refusedAddress) return refusal;
        listenedOn.push_back(net::endpointText(address, port));
        return {port == 0 ? kPickedPort : port, std::nullopt, false};
    }
    void stopListening() override { listenedOn.clear(); }

    std::optional<Accepted> accept() override {
        if (waiting_.empty()) return std::nullopt;
        const ClientSocket socket = waiting_.front();
        waiting_.erase(waiting_.begin());
        return Accepted{socket, clients.at(socket).peer};
    }

    Received receive(ClientSocket socket, std::span<char> buffer) override {
        Client& client = clients.at(socket);
        ++reads;
        if (client.unread.empty()) return {client.hungUp ? Received::Kind::Ended : Received::Kind::Nothing, 0};
        const std::size_t size = std::min(buffer.size(), client.unread.size());
        std::copy_n(client.unread.begin(), size, buffer.begin());
        client.unread.erase(0, size);
        return {Received::Kind::Bytes, size};
    }

    bool hungUp(ClientSocket socket) override { return clients.at(socket).hungUp; }

    bool send(ClientSocket socket, std::string_view text) override {
        Client& client = clients.at(socket);
        if (!client.reading) return false;
        client.answers += text;
        return true;
    }

    void endSending(ClientSocket socket) override { clients.at(socket).sendingEnded = true; }
    void close(ClientSocket socket) override { clients.at(socket).closed = true; }
    void callNextTurn() override { ++turnsCalled; }

    static constexpr std::uint16_t kPickedPort = 40123;
    std::map<ClientSocket, Client> clients;
    std::optional<net::IpAddress> refusedAddress;
    Listening refusal;
    std::vector<std::string> listenedOn;
    int turnsCalled = 0;
    int reads = 0;

private:
    ClientSocket nextSocket_ = 1;
    std::vector<ClientSocket> waiting_;
};

class FakeClock final : public ServiceClock {
public:
    TimePoint now() const override { return time; }
    TimePoint time{};
};

class RigctlServiceTest : public ::testing::Test {
protected:
    void SetUp() override { service.tellJournal(journal); }

    ClientSocket connectClient() {
        const ClientSocket socket = sockets.connect();
        service.clientsWaiting();
        return socket;
    }

    void send(ClientSocket socket, std::string_view bytes) {
        sockets.clients.at(socket).unread += bytes;
        service.clientReadable(socket);
    }

    void hangUp(ClientSocket socket) {
        sockets.clients.at(socket).hungUp = true;
        service.clientReadable(socket);
    }

    // Turns until no client waits for another; how many there were.
    int runTurns() {
        int turns = 0;
        for (; turns < 10'000 && sockets.turnsCalled > turnsRun_; ++turns) {
            ++turnsRun_;
            service.nextTurn();
        }
        return turns;
    }

    const FakeSockets::Client& client(ClientSocket socket) { return sockets.clients.at(socket); }
    static std::string text(ClientSocket socket) { return "127.0.0.1:" + std::to_string(50000 + socket); }

    FirstStartRadio radio;
    FakeSockets sockets;
    FakeClock clock;
    RecordingJournal journal;
    Service service{radio.rig, sockets, clock};

private:
    int turnsRun_ = 0;
};

std::size_t linesIn(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(RigctlServiceTest, AtTheCapTheClientSilentLongestMakesRoomWhateverTheOrderTheyCameIn) {
    struct Case {
        const char* name;
        bool arriveTogether;          // all at one instant, or a second apart
        std::vector<std::size_t> spoke;  // who sent a line afterwards, a second apart, in order
        std::size_t silentLongest;
    };
    const Case cases[] = {
        {"nobody spoke: the first comer", false, {}, 0},
        {"nobody spoke, all came at once: the first comer", true, {}, 0},
        {"all spoke in the order they came", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0},
        {"all spoke, the last comer first", false, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 15},
        {"the last comer alone never spoke", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15},
        {"one in the middle never spoke", true, {15, 0, 14, 1, 13, 2, 12, 3, 11, 4, 10, 5, 9, 6, 8}, 7},
        {"the first comer spoke again last", false, {0, 3, 5, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstStartRadio caseRadio;
        FakeSockets caseSockets;
        FakeClock caseClock;
        RecordingJournal caseJournal;
        Service caseService(caseRadio.rig, caseSockets, caseClock);
        caseService.tellJournal(caseJournal);
        std::vector<ClientSocket> admitted;
        for (std::size_t k = 0; k < kMaxClients; ++k) {
            if (!c.arriveTogether) caseClock.time += 1s;
            admitted.push_back(caseSockets.connect());
            caseService.clientsWaiting();
        }
        for (std::size_t speaker : c.spoke) {
            caseClock.time += 1s;
            caseSockets.clients.at(admitted[speaker]).unread = "t\n";
            caseService.clientReadable(admitted[speaker]);
        }
        caseClock.time += 1s;
        const ClientSocket newcomer = caseSockets.connect();
        caseService.clientsWaiting();

        EXPECT_EQ(caseJournal.clientsPresent(), kMaxClients);
        for (std::size_t k = 0; k < kMaxClients; ++k) {
            EXPECT_EQ(caseSockets.clients.at(admitted[k]).closed, k == c.silentLongest) << "client " << k;
        }
        const std::vector<std::string> lastTold(caseJournal.entries.end() - 2, caseJournal.entries.end());
        EXPECT_EQ(lastTold, (std::vector<std::string>{"left " + text(admitted[c.silentLongest]), "taken " + text(newcomer)}));
        caseSockets.clients.at(newcomer).unread = "f\n";
        caseService.clientReadable(newcomer);
        EXPECT_EQ(caseSockets.clients.at(newcomer).answers, "7000000\n");
    }
}

// A burst of short connections must not push out a client that stays.
TEST_F(RigctlServiceTest, AtTheCapClientsThatHungUpGoFirstWithWhatTheySentDone) {
    const ClientSocket stayer = connectClient();
    std::vector<ClientSocket> gone;
    for (std::size_t k = 1; k < kMaxClients; ++k) {
        clock.time += 1s;
        gone.push_back(connectClient());
        sockets.clients.at(gone.back()).hungUp = true;  // its end not yet read
    }
    sockets.clients.at(gone[3]).unread = "F 7074000\n";
    for (int k = 0; k < 40; ++k) sockets.clients.at(gone[5]).unread += "t\n";  // more than a turn's share
    clock.time += 1s;
    const ClientSocket newcomer = connectClient();

    EXPECT_EQ(journal.clientsPresent(), 2u);
    EXPECT_FALSE(client(stayer).closed) << "silent longest, but still there";
    for (ClientSocket socket : gone) EXPECT_TRUE(client(socket).closed);
    EXPECT_EQ(radio.rig.frequencyHz(), 7'074'000) << "what it sent before it hung up is done";
    EXPECT_EQ(journal.entries.back(), "taken " + text(newcomer));
    EXPECT_EQ(std::count_if(journal.entries.begin(), journal.entries.end(),
                            [](const std::string& entry) { return entry.starts_with("left "); }),
              static_cast<long>(gone.size()));
}

TEST_F(RigctlServiceTest, AClientSendingAThousandLinesAtOnceStarvesNoOther) {
    const ClientSocket flooder = connectClient();
    const ClientSocket neighbour = connectClient();
    std::string thousand;
    for (int k = 0; k < 1000; ++k) thousand += k % 2 == 0 ? "f\n" : "F 7074000\n";
    send(flooder, thousand);
    EXPECT_EQ(linesIn(client(flooder).answers), kLinesPerTurn);
    EXPECT_EQ(sockets.turnsCalled, 1);

    send(neighbour, "f\n");
    EXPECT_EQ(client(neighbour).answers, "7074000\n") << "answered at once, between the flooder's turns";
    sockets.clients.at(flooder).unread += "f\n";
    service.clientReadable(flooder);
    EXPECT_EQ(linesIn(client(flooder).answers), kLinesPerTurn) << "its share of this turn is spent";

    std::size_t answered = linesIn(client(flooder).answers);
    int turns = 0;
    while (sockets.turnsCalled > turns) {
        ++turns;
        service.nextTurn();
        const std::size_t now = linesIn(client(flooder).answers);
        EXPECT_LE(now - answered, kLinesPerTurn) << "turn " << turns;
        answered = now;
        send(neighbour, "t\n");
        ASSERT_TRUE(client(neighbour).answers.ends_with("0\n")) << "turn " << turns;
    }
    EXPECT_EQ(answered, 1001u) << "every line answered, with no new bytes to wake it";
    EXPECT_EQ(turns, 62) << "sixteen lines a turn after the first sixteen";
}

TEST_F(RigctlServiceTest, MoreThanOneReadOfLinesIsTakenTurnByTurnWithoutAnotherEvent) {
    const ClientSocket talker = connectClient();
    std::string lines;
    while (lines.size() < 3 * 4096) lines += "t\n";
    sockets.clients.at(talker).unread = lines;
    service.clientReadable(talker);
    runTurns();
    EXPECT_EQ(client(talker).answers.size(), lines.size()) << "0\\n for each t\\n";
    EXPECT_TRUE(client(talker).unread.empty());
    EXPECT_FALSE(client(talker).closed);
}

TEST_F(RigctlServiceTest, TheJournalTellsClientsTakenAndLeftAndRequestsRefused) {
    const ClientSocket quitter = connectClient();
    const ClientSocket leaver = connectClient();
    const ClientSocket garbler = connectClient();
    send(quitter, "F 1\nf +F 14074000 \\set_ptt 1 T 0\n");
    send(garbler, "f\x01\xFF\xD0\xA4\n\xD0\xA4 \xC2\x9B\n");
    send(leaver, "F 7074000\n");
    hangUp(leaver);
    send(quitter, "q\n");

    EXPECT_EQ(client(quitter).answers,
              "RPRT -1\n7000000\nset_freq: 14074000\nRPRT 0\nRPRT -11\nRPRT 0\nRPRT 0\n");
    EXPECT_EQ(client(garbler).answers, "RPRT -8\nRPRT -11\n");
    EXPECT_EQ(client(leaver).answers, "RPRT 0\n") << "what it sent before it hung up is done";
    EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                   "taken " + text(quitter),
                                   "taken " + text(leaver),
                                   "taken " + text(garbler),
                                   "refused " + text(quitter) + " [F 1] -1",
                                   "refused " + text(quitter) + " [\\set_ptt 1] -11",
                                   "refused " + text(garbler) + " [f\x01\xFF\xD0\xA4] -8",
                                   "refused " + text(garbler) + " [\xD0\xA4 \xC2\x9B] -11",
                                   "left " + text(leaver),
                                   "left " + text(quitter),
                               }));
    EXPECT_TRUE(client(quitter).closed);
    EXPECT_TRUE(client(leaver).closed);
    EXPECT_FALSE(client(garbler).closed);
    EXPECT_EQ(journal.clientsPresent(), 1u);
}

TEST(RigctlJournal, ARequestIsOneLineOfALogWithItsControlsAndBrokenUtf8Written) {
    const std::pair<std::string, std::string> cases[] = {
        {"F 7074000", "F 7074000"},
        {"\\set_ptt 1", "\\set_ptt 1"},
        {"\xD0\xA4 \xE2\x82\xAC \xF0\x9F\x93\xBB", "\xD0\xA4 \xE2\x82\xAC \xF0\x9F\x93\xBB"},
        {std::string("f\0\x01\t\r\n\x1B[2J\x7F", 11), "f\\x00\\x01\\x09\\x0D\\x0A\\x1B[2J\\x7F"},
        {"\xC2\x9B" "2J \xC2\xA0", "\\xC2\\x9B" "2J \xC2\xA0"},
        {"\xFF\xC0\xAF \xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "\\xFF\\xC0\\xAF \\xE0\\x80\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
        {"\xD0", "\\xD0"},
        {"\xE2\x82", "\\xE2\\x82"},
    };
    for (const auto& [request, shown] : cases) EXPECT_EQ(printableRequest(request), shown) << shown;
}

// The radio's rig, noting whom the journal names as each frequency is set.
class WitnessedRig final : public Rig {
public:
    WitnessedRig(Rig& rig, const RecordingJournal& journal) : rig_(rig), journal_(journal) {}

    std::optional<std::int64_t> frequencyHz() const override { return rig_.frequencyHz(); }
    Session::Tuning tuneTo(std::int64_t hz) override {
        answeringAtChange.push_back(journal_.answeringNow);
        return rig_.tuneTo(hz);
    }
    OperatingMode mode() const override { return rig_.mode(); }
    void setMode(std::string_view name, int passbandHz) override { rig_.setMode(name, passbandHz); }
    bool poweredOn() const override { return rig_.poweredOn(); }
    bool setPower(bool on) override { return rig_.setPower(on); }
    std::vector<FrequencyRange> receiveRanges() const override { return rig_.receiveRanges(); }

    std::vector<std::string> answeringAtChange;

private:
    Rig& rig_;
    const RecordingJournal& journal_;
};

TEST(RigctlJournal, AChangeIsMadeWhileTheJournalNamesTheClientWhoseLineItIs) {
    FirstStartRadio radio;
    RecordingJournal journal;
    WitnessedRig rig(radio.rig, journal);
    FakeSockets sockets;
    Service service(rig, sockets);
    service.tellJournal(journal);
    const ClientSocket neighbour = sockets.connect();
    const ClientSocket stranger = sockets.connect(*net::ipv4From("192.168.1.7"));
    service.clientsWaiting();
    for (const auto& [socket, request] : {std::pair{stranger, "F 14074000\n"}, std::pair{neighbour, "F 7074000\n"}}) {
        sockets.clients.at(socket).unread = request;
        service.clientReadable(socket);
    }
    EXPECT_EQ(sockets.clients.at(neighbour).answers, "RPRT 0\n");
    EXPECT_EQ(rig.answeringAtChange, (std::vector<std::string>{"192.168.1.7:50002", "127.0.0.1:50001"}));
    EXPECT_EQ(journal.answeringNow, "") << "nobody is answered between turns";
}

TEST_F(RigctlServiceTest, PttOffIsTakenAndKeyingRefused) {
    const ClientSocket logger = connectClient();
    send(logger, "T 0\n\\set_ptt 0\nT 1\n+T 1\nt\n");
    EXPECT_EQ(client(logger).answers, "RPRT 0\nRPRT 0\nRPRT -11\nset_ptt: 1\nRPRT -11\n0\n");
    EXPECT_EQ(journal.entries.back(), "refused " + text(logger) + " [+T 1] -11");
}

TEST_F(RigctlServiceTest, AnOverlongLineIsAnsweredAfterTheLinesBeforeItAndItsClientLetGo) {
    const ClientSocket talker = connectClient();
    const ClientSocket neighbour = connectClient();
    std::string before;
    for (std::size_t k = 0; k < kLinesPerTurn + 1; ++k) before += "t\n";
    const std::string overlong(kMaxLineLength + 1, 'f');
    send(talker, before + overlong + "\n" + std::string(3 * 4096, 'x'));
    EXPECT_FALSE(client(talker).closed) << "one line of the lines before it still waits";
    runTurns();

    EXPECT_EQ(client(talker).answers.substr(2 * (kLinesPerTurn + 1)), "RPRT -8\n");
    EXPECT_TRUE(client(talker).sendingEnded);
    EXPECT_TRUE(client(talker).closed);
    EXPECT_TRUE(client(talker).unread.empty()) << "read to the end before closing, so no reset hides the answer";
    EXPECT_EQ(journal.entries.back(), "left " + text(talker));
    EXPECT_EQ(journal.entries.end()[-2], "refused " + text(talker) + " [" + std::string(32, 'f') + "...] -8");
    send(neighbour, "f\n");
    EXPECT_EQ(client(neighbour).answers, "7000000\n");
}

TEST_F(RigctlServiceTest, AClientThatStopsReadingIsLetGoAlone) {
    const ClientSocket stalled = connectClient();
    const ClientSocket neighbour = connectClient();
    sockets.clients.at(stalled).reading = false;
    send(stalled, "F 7074000\nF 14074000\n");
    EXPECT_TRUE(client(stalled).closed);
    EXPECT_EQ(radio.rig.frequencyHz(), 7'074'000) << "nothing more of it is run";
    send(neighbour, "f\n");
    EXPECT_EQ(client(neighbour).answers, "7074000\n");
    EXPECT_EQ(journal.clientsPresent(), 1u);
}

TEST_F(RigctlServiceTest, EventsForClientsLetGoChangeNothing) {
    const ClientSocket quitter = connectClient();
    send(quitter, "q\n");
    const int reads = sockets.reads;
    service.clientReadable(quitter);
    service.clientReadable(999);
    service.nextTurn();
    EXPECT_EQ(sockets.reads, reads);
    EXPECT_EQ(journal.clientsPresent(), 0u);
}

// Kept out at the door: nothing of it is read, nobody makes room for it,
// and the journal names it.
TEST_F(RigctlServiceTest, AClientTheAllowListDoesNotAdmitIsClosedUnreadAndTakesNobodysPlace) {
    service.allowOnly(net::AllowList{net::readAllowList("192.168.1.0/24, fd00::/8").ranges});
    const auto from = [](const char* text) { return net::ipv4From(text).value_or(net::ipv6From(text).value_or(net::IpAddress{})); };
    std::vector<ClientSocket> admitted;
    for (std::size_t k = 0; k + 1 < kMaxClients; ++k) {
        clock.time += 1s;
        admitted.push_back(sockets.connect(from(("192.168.1." + std::to_string(10 + k)).c_str())));
        service.clientsWaiting();
    }
    struct Case {
        const char* peer;
        bool taken;
    };
    const Case cases[] = {
        {"10.0.0.9", false},
        {"2001:db8::9", false},
        {"::ffff:192.168.1.200", true},  // the sixteenth, at the cap from here on
        {"192.168.2.1", false},
        {"::ffff:10.0.0.9", false},
        {"127.0.0.2", false},
        {"fd00::7", true},
        {"::1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer);
        clock.time += 1s;
        const std::size_t reads = static_cast<std::size_t>(sockets.reads);
        const std::size_t journalled = journal.entries.size();
        const ClientSocket newcomer = sockets.connect(from(c.peer));
        if (!c.taken) sockets.clients.at(newcomer).unread = "F 7074000\n";
        service.clientsWaiting();
        const std::string peer = client(newcomer).peer.text();
        if (c.taken) {
            EXPECT_FALSE(client(newcomer).closed);
            EXPECT_EQ(journal.entries.back(), "taken " + peer);
            continue;
        }
        EXPECT_TRUE(client(newcomer).closed);
        EXPECT_EQ(client(newcomer).unread, "F 7074000\n") << "closed before a byte is read";
        EXPECT_EQ(static_cast<std::size_t>(sockets.reads), reads) << "nobody read to make room";
        EXPECT_EQ(journal.entries.size(), journalled + 1);
        EXPECT_EQ(journal.entries.back(), "kept out " + peer);
    }
    EXPECT_EQ(journal.clientsPresent(), kMaxClients);
    EXPECT_TRUE(client(admitted[0]).closed) << "the silent longest, for fd00::7";
    EXPECT_TRUE(client(admitted[1]).closed) << "the next, for ::1";
    for (std::size_t k = 2; k < admitted.size(); ++k) EXPECT_FALSE(client(admitted[k]).closed) << "client " << k;
    EXPECT_EQ(radio.rig.frequencyHz(), 7'000'000) << "no outsider tuned";
    send(admitted.back(), "f\n");
    EXPECT_EQ(client(admitted.back()).answers, "7000000\n");
}

TEST_F(RigctlServiceTest, ListensOnEveryAddressOfTheHostOnOnePort) {
    const net::ListenHost localhost = serviceSettingFrom("localhost:4532").host;
    EXPECT_EQ(service.listen(localhost, 0), std::nullopt);
    EXPECT_EQ(sockets.listenedOn, (std::vector<std::string>{"127.0.0.1:0", "[::1]:40123"}));
    EXPECT_EQ(service.port(), FakeSockets::kPickedPort);
}

TEST_F(RigctlServiceTest, ASecondAddressMissingFromTheSystemIsDoneWithoutButNoOtherProblem) {
    const net::ListenHost localhost = serviceSettingFrom("localhost:4532").host;
    struct Case {
        const char* name;
        net::IpAddress refused;
        bool missing;
        std::optional<std::string> problem;
        std::vector<std::string> listening;
    };
    const Case cases[] = {
        {"no IPv6 here", net::kIpv6Loopback, true, std::nullopt, {"127.0.0.1:4532"}},
        {"IPv6 port in use", net::kIpv6Loopback, false, "[::1]:4532: in use", {}},
        {"no IPv4 here", net::kIpv4Loopback, true, "127.0.0.1:4532: in use", {}},
        {"IPv4 port in use", net::kIpv4Loopback, false, "127.0.0.1:4532: in use", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSockets caseSockets;
        caseSockets.refusedAddress = c.refused;
        caseSockets.refusal = {0, "in use", c.missing};
        Service caseService(radio.rig, caseSockets);
        EXPECT_EQ(caseService.listen(localhost, 4532), c.problem);
        EXPECT_EQ(caseSockets.listenedOn, c.listening);
    }
}

TEST_F(RigctlServiceTest, EndingLetsEveryClientGoUntoldAndStopsListening) {
    std::vector<ClientSocket> admitted;
    FakeSockets ending;
    RecordingJournal untold;
    {
        Service ended(radio.rig, ending);
        ended.tellJournal(untold);
        ASSERT_EQ(ended.listen(net::ListenHost{}, 4532), std::nullopt);
        for (int k = 0; k < 3; ++k) admitted.push_back(ending.connect());
        ended.clientsWaiting();
        untold.entries.clear();
    }
    for (ClientSocket socket : admitted) EXPECT_TRUE(ending.clients.at(socket).closed);
    EXPECT_TRUE(ending.listenedOn.empty());
    EXPECT_TRUE(untold.entries.empty());
}

}  // namespace
}  // namespace tovirel::rigctl
