#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rigctl/service.h"

namespace tovirel::testing_support {

// The service's journal as lines: "taken ADDRESS", "kept out ADDRESS",
// "left ADDRESS", "refused ADDRESS [REQUEST] STATUS"; and who is being answered.
struct RecordingJournal final : rigctl::ServiceJournal {
    void clientTaken(const net::PeerAddress& peer) override { entries.push_back("taken " + peer.text()); }
    void clientKeptOut(const net::PeerAddress& peer) override { entries.push_back("kept out " + peer.text()); }
    void clientLeft(const net::PeerAddress& peer) override { entries.push_back("left " + peer.text()); }
    void requestRefused(const net::PeerAddress& peer, std::string_view request, int status) override {
        entries.push_back("refused " + peer.text() + " [" + std::string(request) + "] " + std::to_string(status));
    }
    void answering(const net::PeerAddress& peer) override { answeringNow = peer.text(); }
    void answered() override { answeringNow.clear(); }

    // The clients taken and not yet gone.
    std::size_t clientsPresent() const {
        const auto count = [this](std::string_view start) {
            return std::count_if(entries.begin(), entries.end(), [start](const std::string& e) { return e.starts_with(start); });
        };
        return static_cast<std::size_t>(count("taken ") - count("left "));
    }

    std::vector<std::string> entries;
    // The client whose lines are being answered, empty between.
    std::string answeringNow;
};

}  // namespace tovirel::testing_support
