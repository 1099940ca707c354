#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "link/serial_link.h"
#include "rigctl/service.h"
#include "tuning/session.h"
#include "web/site.h"

namespace tovirel::station {

// The unattended service's journal, a line each: who came and went, on
// standard output, who was kept out and what was refused on standard
// error; each change of the channel on show or of the power, naming the
// client whose request made it; the port opened, lost and back.
class Journal final : public rigctl::ServiceJournal, public web::TapJournal, private SessionObserver {
public:
    Journal(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    ~Journal() override;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The service's place and the port, and what stands on show now: only
    // what changes after is news.
    void started(Session& session, std::string_view rigctlPlace, const std::string& portName, PortState port);
    void portStateChanged(PortState before, PortState now, const std::string& portName);

private:
    // ServiceJournal
    void clientTaken(const rigctl::PeerAddress& peer) override;
    void clientLeft(const rigctl::PeerAddress& peer) override;
    void clientKeptOut(const rigctl::PeerAddress& peer) override;
    void requestRefused(const rigctl::PeerAddress& peer, std::string_view request, int status) override;
    void answering(const rigctl::PeerAddress& peer) override { client_ = peer.text(); }
    void answered() override { client_.clear(); }
    // TapJournal
    void tapping(const rigctl::PeerAddress& peer) override;
    void tapped() override { client_.clear(); }
    // SessionObserver
    void sessionChanged(const Session& session, const SessionChange& change) override;

    std::ostream& out_;
    std::ostream& err_;
    Session* session_ = nullptr;
    // Whose requests are answered now; empty between them.
    std::string client_;
    std::string channel_;
    bool powerOn_ = false;
};

}  // namespace tovirel::station
