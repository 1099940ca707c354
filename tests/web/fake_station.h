#pragma once

#include <optional>
#include <string>

#include "tests/support/fake_tuner_view.h"
#include "tuning/session.h"
#include "web/access.h"
#include "web/site.h"

namespace tovirel::testing_support {

// A session on 40 m channel 5 (7.16), its words recorded, with the port's
// state and the label a test sets.
struct FakeStation {
    FakeStation() {
        TunerState& state = session.state();
        state.Band = kBand40;
        state.ChanCode80 = 0x11;
        state.ChanCode40 = 0x25;
        state.ChanCode20 = 0x33;
        session.refresh();
    }
    web::Station station() {
        return {session, [this] { return port; }, [this] { return label; }};
    }

    RecordingSender sender;
    Session session{sender};
    PortState port = PortState::Open;
    std::string label = "F";
};

// The machine's names and its token as a test has them.
struct FakeNames final : web::OwnNames {
    bool isOwnName(std::string_view name) const override { return name == "shack" || name == "shack.local"; }
    bool isOwnAddress(const net::IpAddress& address) const override {
        return address == net::IpAddress{net::IpAddress::Family::Ipv4, {192, 168, 1, 10}} ||
               address == net::kIpv4Loopback;
    }
};

struct FakeToken final : web::TokenSource {
    std::optional<std::string> token() const override {
        ++reads;
        return value;
    }
    std::optional<std::string> value = std::string("SecretToken-0123456789abcdefghij");
    mutable int reads = 0;
};

}  // namespace tovirel::testing_support
