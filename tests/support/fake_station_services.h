#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/station.h"
#include "tests/support/fake_settings.h"
#include "tests/support/pinned_language.h"
#include "tests/support/recording_port.h"

namespace tovirel::testing_support {

struct RecordingFace final : station::Face {
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    void warn(std::string_view text) override { warnings.emplace_back(text); }
    void showPortState(PortState state) override { portStates.push_back(state); }
    void setTicking(bool on) override { ticking = on; }

    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    std::vector<PortState> portStates;
    bool ticking = false;
};

// What the services were asked, and how each listen goes.
struct ServicesSeen {
    std::vector<net::ListenSetting> rigctlListens;
    std::vector<net::ListenSetting> pageListens;
    std::optional<std::string> rigctlReason;
    std::optional<std::string> pageReason;
    int pagesMade = 0;
    int pageChanges = 0;
    std::vector<web::Station> shown;
};

struct FakeListener final : rigctl::Listener {
    explicit FakeListener(ServicesSeen& seen) : seen(seen) {}
    std::optional<std::string> listen(const net::ListenSetting& setting) override {
        seen.rigctlListens.push_back(setting);
        return seen.rigctlReason;
    }
    std::uint16_t port() const override { return seen.rigctlListens.back().port; }
    void tellJournal(rigctl::ServiceJournal&) override {}
    ServicesSeen& seen;
};

struct FakePage final : web::PageServer {
    explicit FakePage(ServicesSeen& seen) : seen(seen) {}
    std::optional<std::string> listen(const net::ListenSetting& setting) override {
        seen.pageListens.push_back(setting);
        return seen.pageReason;
    }
    std::vector<std::string> addresses() const override { return {"http://127.0.0.1:8532/"}; }
    void changed() override { ++seen.pageChanges; }
    void tellJournal(web::TapJournal&) override {}
    ServicesSeen& seen;
};

// A station on a recording port and a settings file in memory, shown on a
// recording face, with fake services.
class StationTest : public ::testing::Test {
protected:
    StationTest() { station.showOn(&face); }

    void loadFrom(std::string bytes) {
        store.bytes = std::move(bytes);
        station.load();
    }
    // A station of its own, as a start makes it, on the file's bytes; the
    // face and what the services saw start anew.
    station::Station& freshStation(std::string bytes, std::optional<std::string> rigctlReason = std::nullopt) {
        face = {};
        seen = {};
        seen.rigctlReason = std::move(rigctlReason);
        store.bytes = std::move(bytes);
        fresh.emplace(port, store, SettingsFormat{}, [] {});
        fresh->showOn(&face);
        fresh->load();
        return *fresh;
    }
    station::ServiceMakers makers(bool withPage = true) {
        station::ServiceMakers made{[this](rigctl::Rig&) { return std::make_unique<FakeListener>(seen); }, {}};
        if (withPage) {
            made.page = [this](const web::Station& shown) {
                ++seen.pagesMade;
                seen.shown.push_back(shown);
                return std::make_unique<FakePage>(seen);
            };
        }
        return made;
    }

    const PinnedLanguage english{i18n::Language::en};
    std::vector<std::string> log;
    RecordingPort port{log};
    MemorySettingsStore store;
    RecordingFace face;
    ServicesSeen seen;
    station::Station station{port, store, {}, [] {}};
    std::optional<station::Station> fresh;
};

}  // namespace tovirel::testing_support
