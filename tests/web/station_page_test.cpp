// The station's page and its journal: Linux's alone, as are their texts.
#include "station/journal.h"
#include "station/station.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/fake_station_services.h"

namespace tovirel::station {
namespace {

using testing_support::StationTest;

TEST_F(StationTest, ThePageIsMadeOnlyWhenAskedForAndHearsOfThePortAndTheLabel) {
    loadFrom("[setting]\r\nLabel=Mine\r\n");
    ASSERT_TRUE(station.startServices({}, ServiceRole::Unattended, makers()));
    EXPECT_EQ(seen.pagesMade, 0) << "no page asked for";

    Station& withPage = freshStation(*store.bytes);
    ASSERT_TRUE(withPage.startServices({{}, net::ListenOption{"8600", "--web=8600"}}, ServiceRole::Unattended,
                                       makers()));
    ASSERT_EQ(seen.pagesMade, 1);
    EXPECT_EQ(seen.pageListens.at(0).port, 8600);
    EXPECT_EQ(seen.shown.back().label(), "Mine");
    withPage.settings().label = "New";
    EXPECT_EQ(seen.shown.back().label(), "New");
    EXPECT_EQ(withPage.pageAddresses(), std::vector<std::string>{"http://127.0.0.1:8532/"});

    port.opening = {PortOpening::Result::NotOpened, {}};
    withPage.openPortAtStart("COM1");
    EXPECT_EQ(seen.shown.back().portState(), PortState::NotOpen);
    EXPECT_EQ(seen.pageChanges, 1);
    port.opening = {};
    withPage.tick();
    EXPECT_EQ(seen.pageChanges, 2);
    withPage.tick();
    withPage.reopenPort("COM1");
    EXPECT_EQ(seen.pageChanges, 2) << "only a change is news";
}

// Beyond loopback, serve shows a phone the way in (a QR code).
TEST_F(StationTest, ThePageSaysWhetherItListensBeyondLoopback) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"8600", false}, {"localhost:8600", false}, {"0.0.0.0:8600", true},
    };
    for (const auto& [web, beyond] : cases) {
        SCOPED_TRACE(web.value_or("no page"));
        Station& serving = freshStation("");
        std::optional<net::ListenOption> option;
        if (web) option = net::ListenOption{*web, "--web=" + *web};
        ASSERT_TRUE(serving.startServices({{}, option}, ServiceRole::Unattended, makers()));
        EXPECT_EQ(serving.pageBeyondLoopback(), beyond);
    }
}

TEST_F(StationTest, APageSettingNotUnderstoodIsToldAsTheRoleTellsIt) {
    const std::string problem =
        "Web=x: expected a port number (8532) or an address and port (192.168.1.10:8532, [::1]:8532, localhost:8532)";
    loadFrom("[setting]\r\nRigctl=4532\r\nWeb=x\r\n");
    EXPECT_TRUE(station.startServices({}, ServiceRole::BesideWindow, makers()));
    EXPECT_EQ(face.messages, std::vector<std::string>{"The phone's page is off: " + problem});
    EXPECT_EQ(seen.rigctlListens.size(), 1u) << "the frequency service goes on";
    EXPECT_EQ(seen.pagesMade, 0);

    Station& serving = freshStation(*store.bytes);
    EXPECT_FALSE(serving.chooseServices({}, ServiceRole::Unattended, makers()));
    EXPECT_EQ(face.messages, std::vector<std::string>{problem});
}

TEST_F(StationTest, APageThatCannotListenIsToldAsTheRoleTellsIt) {
    seen.pageReason = "127.0.0.1:8532: address in use";
    loadFrom("[setting]\r\nWeb=8532\r\n");
    EXPECT_TRUE(station.startServices({}, ServiceRole::BesideWindow, makers()));
    EXPECT_EQ(face.messages, std::vector<std::string>{"The phone's page did not start: 127.0.0.1:8532: address in use"});
    EXPECT_TRUE(station.pageAddresses().empty());

    Station& serving = freshStation(*store.bytes);
    seen.pageReason = "127.0.0.1:8532: address in use";
    EXPECT_FALSE(serving.startServices({}, ServiceRole::Unattended, makers()));
    EXPECT_EQ(face.messages, std::vector<std::string>{"tovirel serve: 127.0.0.1:8532: address in use"});
}

TEST_F(StationTest, TheJournalStartsWithThePlaceAndThePortThenTellsOnlyChanges) {
    struct Case {
        const char* name;
        PortOpening::Result opening;
        const char* out;
    };
    const Case cases[] = {
        {"open", PortOpening::Result::Ready,
         "rigctld: 127.0.0.1:4532 (Hamlib NET rigctl), port COM1\nPort COM1 is open.\n"},
        {"missing", PortOpening::Result::NotOpened, "rigctld: 127.0.0.1:4532 (Hamlib NET rigctl), port COM1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out, err;
        StreamJournal journal(out, err);
        Station& serving = freshStation("");
        ASSERT_TRUE(serving.startServices({}, ServiceRole::Unattended, makers()));
        port.opening = {c.opening, {}};
        serving.session().refresh();
        serving.openPortAtStart("COM1");
        serving.tellJournal(journal);
        EXPECT_EQ(out.str(), c.out);
        out.str("");
        port.opening = {};
        serving.tick();
        if (c.opening == PortOpening::Result::Ready) port.gone();
        serving.tick();
        EXPECT_EQ(out.str(), c.opening == PortOpening::Result::Ready ? "Port COM1 is open again.\n"
                                                                      : "Port COM1 is open.\n");
        out.str("");
        serving.session().tuneTo(14'100'000);
        EXPECT_EQ(out.str(), "Channel 14.100000 MHz.\n");
        fresh.reset();  // before its journal, as serve has them
    }
}

// Serve's order: the journal is made first and goes last, after the
// station and its session.
TEST_F(StationTest, AJournalOutlivesTheStationThatToldIt) {
    std::ostringstream out, err;
    {
        StreamJournal journal(out, err);
        {
            Station serving{port, store, {}, [] {}};
            ASSERT_TRUE(serving.startServices({}, ServiceRole::Unattended, makers()));
            serving.openPortAtStart("COM1");
            serving.tellJournal(journal);
            serving.session().tuneTo(14'100'000);
        }
        out << "station gone\n";
    }
    EXPECT_EQ(out.str(), "rigctld: 127.0.0.1:4532 (Hamlib NET rigctl), port COM1\nPort COM1 is open.\n"
                         "Channel 14.100000 MHz.\nstation gone\n");
}

}  // namespace
}  // namespace tovirel::station
