#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "link/serial_link.h"
#include "rigctl/service.h"
#include "station/station.h"
#include "tuning/session.h"

namespace tovirel::station {

// The unattended service's journal, a line each: who came and went, on
// standard output, who was kept out and what was refused on standard
// error; each change of the channel on show or of the power, naming the
// client whose request made it; the port opened, lost and back.
class StreamJournal final : public Journal {
public:
    StreamJournal(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    StreamJournal(const StreamJournal&) = delete;
    StreamJournal& operator=(const StreamJournal&) = delete;

    void started(const Session& session, std::string_view rigctlPlace, const std::string& portName,
                 PortState port) override;
    void portStateChanged(PortState before, PortState now, const std::string& portName) override;

private:
    // ServiceJournal
    void clientTaken(const net::PeerAddress& peer) override;
    void clientLeft(const net::PeerAddress& peer) override;
    void clientKeptOut(const net::PeerAddress& peer) override;
    void requestRefused(const net::PeerAddress& peer, std::string_view request, int status) override;
    void answering(const net::PeerAddress& peer) override { client_ = peer.text(); }
    void answered() override { client_.clear(); }
    // TapJournal
    void tapping(const net::PeerAddress& peer) override;
    void tapped() override { client_.clear(); }
    // SessionObserver
    void sessionChanged(const Session& session, const SessionChange& change) override;

    std::ostream& out_;
    std::ostream& err_;
    // Whose requests are answered now; empty between them.
    std::string client_;
    std::string channel_;
    bool powerOn_ = false;
};

}  // namespace tovirel::station
