/*
 * Checks a Station as the link between the stored settings, the radio session and the network
 * services. load() takes the stored file into the settings and the session, and save() gathers
 * both again. startServices() decides from the keys and the request what listens, and the role
 * settles how a problem ends: beside a window it is told and the rest goes on, unattended it stops
 * the start. The fixture records what was told, warned of and listened on.
 */
#include "station/station.h"

#include <gtest/gtest.h>

#include "tests/support/fake_station_services.h"

namespace tovirel::station {
namespace {

using testing_support::StationTest;

TEST_F(StationTest, TheSavedChoicesReachTheSessionAndComeBackWithItsChanges) {
    loadFrom("[setting]\r\nsB20=0x35\r\niP=14\r\nItem1=1\r\nItem2=1\r\nLabel=Mine\r\n");
    station.session().refresh();
    EXPECT_EQ(station.session().displayText(), "14,180000");
    EXPECT_EQ(station.session().state().CurWord[22], '1') << "the 8000 kHz crystal";
    // The band changes in the session and the label in the settings, so the save has to collect
    // from both.
    station.session().selectBand(kBand80);
    station.settings().label = "Other";
    station.save();
    // Lines already present keep their places and are rewritten, 0x35 as 53 in decimal; the three
    // missing keys follow at the end.
    EXPECT_EQ(store.bytes, "[setting]\r\nsB20=53\r\niP=3\r\nItem1=1\r\nItem2=1\r\nLabel=Other\r\nsB40=33\r\nsB80=17\r\n"
                           "Item=0\r\n");
}

TEST_F(StationTest, ThePortNamedWinsOverTheSavedOneAndNoneNamedOpensNone) {
    // A second station on the fixture's port and store, but with the Linux format: device paths
    // and bare line feeds.
    Station linux{port, store, {SettingsFormat::Ports::DevicePaths, "\n"}, [] {}};
    linux.showOn(&face);
    struct Case {
        const char* file;
        std::optional<std::string> named;
        std::optional<std::string> expected;
    };
    // A port named by the caller wins over the file's. Without one, only a device path in Port
    // will do here: neither Item=2 nor COM3 names a port for Linux.
    const Case cases[] = {
        {"[setting]\nPort=/dev/ttyUSB0\n", std::nullopt, "/dev/ttyUSB0"},
        {"[setting]\nPort=/dev/ttyUSB0\n", "/dev/ttyS1", "/dev/ttyS1"},
        {"[setting]\nItem=2\n", std::nullopt, std::nullopt},
        {"[setting]\nPort=COM3\n", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        store.bytes = c.file;
        linux.load();
        EXPECT_EQ(linux.portNamed(c.named), c.expected);
    }
    // A place in the Windows program's list is no name.
    loadFrom("[setting]\r\nItem=2\r\n");
    EXPECT_EQ(station.portNamed(std::nullopt), std::nullopt);
    loadFrom("[setting]\r\nItem=-1\r\nPort=COM15\r\n");
    EXPECT_EQ(station.portNamed(std::nullopt), "COM15");
    EXPECT_TRUE(linux.opensOnlyAChosenPort());
    EXPECT_FALSE(station.opensOnlyAChosenPort());
}

TEST_F(StationTest, BesideAWindowAServiceProblemIsToldAndTheOthersGoOn) {
    struct Case {
        const char* file;
        std::optional<std::string> reason;
        std::vector<std::string> messages;
        std::size_t listens;
        int pages;
    };
    // The listens column counts attempts, so the row with the address in use still has 1. A bad
    // Rigctl value does not get that far and has 0, yet the page starts all the same.
    const Case cases[] = {
        {"[setting]\r\n", std::nullopt, {}, 0, 0},
        {"[setting]\r\nRigctl=0\r\n", std::nullopt, {}, 0, 0},
        {"[setting]\r\nRigctl=4532\r\n", std::nullopt, {}, 1, 0},
        {"[setting]\r\nRigctl=4532\r\nWeb=8532\r\n", std::nullopt, {}, 1, 1},
        {"[setting]\r\nRigctl=4532\r\n", "127.0.0.1:4532: address in use",
         {"The frequency service could not start on 127.0.0.1:4532: address in use. Tovirel works on without it."}, 1,
         0},
        {"[setting]\r\nRigctl=abc\r\nWeb=8532\r\n", std::nullopt,
         {"Frequency service (rigctld) is off: Rigctl=abc: expected a port number (4532) or an address and port "
          "(192.168.1.10:4532, [::1]:4532, localhost:4532)"},
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Station& beside = freshStation(c.file, c.reason);
        EXPECT_TRUE(beside.startServices({}, ServiceRole::BesideWindow, makers()));
        EXPECT_EQ(face.messages, c.messages);
        EXPECT_EQ(seen.rigctlListens.size(), c.listens);
        EXPECT_EQ(seen.pagesMade, c.pages);
        // The place is empty both when nothing was tried and when the attempt failed.
        EXPECT_EQ(beside.rigctlPlace().empty(), c.listens == 0 || c.reason.has_value());
    }
}

// The Windows program has no page: its Web key is nobody's business.
TEST_F(StationTest, WithoutAPageTheWebKeyIsNeitherReadNorTold) {
    // The value x is neither a port nor an address, so the silence below shows that the key was
    // passed over.
    loadFrom("[setting]\r\nRigctl=4532\r\nWeb=x\r\n");
    EXPECT_TRUE(station.startServices({}, ServiceRole::BesideWindow, makers(false)));
    EXPECT_TRUE(face.messages.empty());
    EXPECT_EQ(seen.rigctlListens.size(), 1u);
    EXPECT_TRUE(station.pageAddresses().empty());
}

TEST_F(StationTest, UnattendedTheServiceListensAtItsDefaultAndAProblemEndsTheStart) {
    struct Case {
        const char* file;
        ServiceRequest request;
        std::optional<std::string> reason;
        bool chosen;
        bool started;
        std::vector<std::string> messages;
    };
    // Unattended, Rigctl=0 does not switch the service off as it does beside a window: it listens
    // on 4532. A bad value already stops chooseServices(), a refused address only startServices(),
    // and the message for a bad value names the key or the option it came from.
    const Case cases[] = {
        {"[setting]\r\nRigctl=0\r\n", {}, std::nullopt, true, true, {}},
        {"[setting]\r\nRigctl=abc\r\n", {}, std::nullopt, false, false,
         {"Rigctl=abc: expected a port number (4532) or an address and port (192.168.1.10:4532, [::1]:4532, "
          "localhost:4532)"}},
        {"[setting]\r\n", {{net::ListenOption{"x", "--rigctl=x"}, {}}, {}}, std::nullopt, false, false,
         {"--rigctl=x: expected a port number (4532) or an address and port (192.168.1.10:4532, [::1]:4532, "
          "localhost:4532)"}},
        {"[setting]\r\n", {}, "127.0.0.1:4532: address in use", true, false,
         {"tovirel serve: 127.0.0.1:4532: address in use"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Station& serving = freshStation(c.file, c.reason);
        const bool chosen = serving.chooseServices(c.request, ServiceRole::Unattended, makers());
        EXPECT_EQ(chosen, c.chosen);
        if (chosen) {
            EXPECT_EQ(serving.startServices(), c.started);
            // ASSERT ends the test here if nothing listened, as the next line indexes the first
            // entry.
            ASSERT_EQ(seen.rigctlListens.size(), 1u);
            EXPECT_EQ(seen.rigctlListens[0].port, 4532);
        }
        EXPECT_EQ(face.messages, c.messages);
    }
}

TEST_F(StationTest, AServiceOpenToAnyoneWarnsOnceInEitherRole) {
    struct Case {
        const char* file;
        bool warns;
    };
    const Case cases[] = {
        {"[setting]\r\nRigctl=0.0.0.0:4532\r\n", true},
        {"[setting]\r\nRigctl=0.0.0.0:4532\r\nRigctlAllow=192.168.1.0/24\r\n", false},
        {"[setting]\r\nRigctl=4532\r\n", false},
    };
    for (const ServiceRole role : {ServiceRole::BesideWindow, ServiceRole::Unattended}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            Station& warned = freshStation(c.file);
            EXPECT_TRUE(warned.startServices({}, role, makers()));
            EXPECT_EQ(face.warnings.size(), c.warns ? 1u : 0u);
            if (c.warns) {
                EXPECT_NE(face.warnings[0].find("anyone who reaches 0.0.0.0:4532"), std::string::npos);
            }
            EXPECT_TRUE(face.messages.empty());
        }
    }
}

}  // namespace
}  // namespace tovirel::station
