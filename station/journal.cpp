/*
 * Writes what happens to the unattended service as translated lines on two streams, flushing each
 * one at once. started() notes the channel and the power as a baseline, and sessionChanged()
 * compares against it, so it has to run before the first change. The client named when a request
 * begins is held until the request ends, and changes in between are put down to it.
 */
#include "station/journal.h"

#include "i18n/i18n.h"
#include "tuning/text.h"

namespace tovirel::station {

void StreamJournal::started(const Session& session, std::string_view rigctlPlace, const std::string& portName,
                      PortState port) {
    out_ << i18n::text(i18n::Msg::ServeListening, rigctlPlace, portName.empty() ? "-" : portName) << std::endl;
    if (port == PortState::Open) out_ << i18n::text(i18n::Msg::ServePortFound, portName) << std::endl;
    channel_ = session.state().CurFreq;
    powerOn_ = session.poweredOn();
}

void StreamJournal::portStateChanged(PortState before, PortState now, const std::string& portName) {
    // Only the step into Open gets a line, and its wording depends on the state before: Lost gives
    // "back", NotOpen gives "found".
    if (now != PortState::Open || before == PortState::Open) return;
    if (before == PortState::Lost) out_ << i18n::text(i18n::Msg::ServePortBack, portName) << std::endl;
    if (before == PortState::NotOpen) out_ << i18n::text(i18n::Msg::ServePortFound, portName) << std::endl;
}

void StreamJournal::clientTaken(const net::PeerAddress& peer) {
    out_ << i18n::text(i18n::Msg::ServeClientTaken, peer.text()) << std::endl;
}

void StreamJournal::clientLeft(const net::PeerAddress& peer) {
    out_ << i18n::text(i18n::Msg::ServeClientLeft, peer.text()) << std::endl;
}

void StreamJournal::clientKeptOut(const net::PeerAddress& peer) {
    err_ << i18n::text(i18n::Msg::ServeClientKeptOut, peer.text()) << std::endl;
}

void StreamJournal::requestRefused(const net::PeerAddress& peer, std::string_view request, int status) {
    // The request's text comes from the client, so it goes through printableRequest before it
    // reaches the journal.
    err_ << i18n::text(i18n::Msg::ServeRequestRefused, peer.text(), rigctl::printableRequest(request), status)
         << std::endl;
}

void StreamJournal::tapping(const net::PeerAddress& peer) {
    client_ = i18n::text(i18n::Msg::ServePageClient, peer.text());
}

void StreamJournal::sessionChanged(const Session& session, const SessionChange&) {
    const std::string& shown = session.state().CurFreq;
    // An empty text is skipped without touching channel_, so a channel that goes blank and then
    // returns is not reported again.
    if (shown != channel_ && !shown.empty()) {
        channel_ = shown;
        const std::string_view megahertz = withoutLeadingSpaces(shown);
        out_ << (client_.empty() ? i18n::text(i18n::Msg::ServeChannelChanged, megahertz)
                                 : i18n::text(i18n::Msg::ServeChannelChangedBy, megahertz, client_))
             << std::endl;
    }
    // Checked apart from the channel: one call may write both lines.
    if (session.poweredOn() != powerOn_) {
        powerOn_ = session.poweredOn();
        out_ << i18n::text(powerOn_ ? i18n::Msg::ServePowerOnBy : i18n::Msg::ServePowerOffBy,
                           client_.empty() ? "-" : client_)
             << std::endl;
    }
}

}  // namespace tovirel::station
