#include "rigctl/service.h"

#include <algorithm>

#include "tuning/text.h"

namespace tovirel::rigctl {
namespace {

constexpr std::size_t kReadChunk = 4096;
// Enough to take what an over-long line's client had already sent, so
// closing does not reset the connection before it reads its answer.
constexpr int kDiscardChunks = 64;

class SteadyClock final : public ServiceClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

constexpr SteadyClock kSteadyClock{};

// The length of the character at `at` as a log shows it; 0 for broken
// UTF-8, for the C0 controls and DEL, and for the C1 controls (U+0080 to
// U+009F), which terminals act on.
std::size_t shownLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x20 || lead == 0x7F) return 0;
    if (lead == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0) return 0;
    return utf8SequenceLength(text, at);
}

}  // namespace

const ServiceClock& steadyClock() { return kSteadyClock; }

std::string printableRequest(std::string_view request) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t at = 0; at < request.size();) {
        const auto byte = static_cast<unsigned char>(request[at]);
        const std::size_t length = shownLength(request, at);
        if (length == 0) {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0xF];
            ++at;
            continue;
        }
        shown.append(request, at, length);
        at += length;
    }
    return shown;
}

// One client's answers to its socket, and its refusals to the journal.
class Service::Answers final : public AnswerSink {
public:
    Answers(Service& service, const Client& client) : service_(service), client_(client) {}

    bool send(std::string_view text) override { return service_.sockets_.send(client_.socket, text); }

    void refused(const Refusal& refusal) override {
        if (service_.journal_ == nullptr) return;
        service_.journal_->requestRefused(client_.peer, refusal.request, refusal.status);
    }

private:
    Service& service_;
    const Client& client_;
};

Service::Service(Rig& rig, ServiceSockets& sockets, const ServiceClock& clock)
    : rig_(rig), sockets_(sockets), clock_(clock) {}

Service::~Service() {
    for (const Client& client : clients_) sockets_.close(client.socket);
    sockets_.stopListening();
}

std::optional<std::string> Service::listen(const net::ListenHost& host, std::uint16_t port) {
    const ServiceSockets::Listening first = sockets_.startListening(host.address, port);
    if (first.problem) return net::endpointText(host.address, port) + ": " + *first.problem;
    if (host.alsoWherePresent) {
        const ServiceSockets::Listening also = sockets_.startListening(*host.alsoWherePresent, first.port);
        if (also.problem && !also.addressMissing) {
            sockets_.stopListening();
            return net::endpointText(*host.alsoWherePresent, first.port) + ": " + *also.problem;
        }
    }
    port_ = first.port;
    return std::nullopt;
}

void Service::clientsWaiting() {
    while (const auto accepted = sockets_.accept()) {
        if (!allowed_.admits(accepted->peer.address)) {
            keepOut(*accepted);
            continue;
        }
        if (clients_.size() >= kMaxClients) makeRoom();
        take(*accepted);
    }
}

void Service::clientReadable(ClientSocket socket) {
    // An event may come after its client was let go.
    Client* client = find(socket);
    if (client == nullptr) return;
    client->mayHaveBytes = true;
    if (!client->waitingTurn) serve(*client);
}

void Service::nextTurn() {
    turnCalled_ = false;
    std::vector<ClientSocket> waiting;
    for (Client& client : clients_) {
        if (!client.waitingTurn) continue;
        client.waitingTurn = false;
        waiting.push_back(client.socket);
    }
    // A client may be let go while an earlier one is served.
    for (ClientSocket socket : waiting) {
        if (Client* client = find(socket)) serve(*client);
    }
}

Service::Client* Service::find(ClientSocket socket) {
    const auto found =
        std::find_if(clients_.begin(), clients_.end(), [socket](const Client& client) { return client.socket == socket; });
    return found == clients_.end() ? nullptr : &*found;
}

// What a client sent before it was taken is read at once: a system that
// tells of bytes only as they come (Wine, now and then, for bytes that came
// before the client's events were asked for) would leave it unanswered.
void Service::take(const ServiceSockets::Accepted& accepted) {
    clients_.push_back(Client{accepted.socket, accepted.peer, clock_.now(), Connection()});
    if (journal_ != nullptr) journal_->clientTaken(accepted.peer);
    serve(clients_.back());
}

void Service::keepOut(const ServiceSockets::Accepted& accepted) {
    sockets_.close(accepted.socket);
    if (journal_ != nullptr) journal_->clientKeptOut(accepted.peer);
}

// Clients that hung up keep their places until their end is read, which a
// burst of short connections may leave no time for: what waits from each
// client is read first, as its events would have it, and those that hung up
// go before anyone is pushed out.
void Service::makeRoom() {
    std::vector<ClientSocket> unread;
    for (const Client& client : clients_) {
        if (!client.waitingTurn) unread.push_back(client.socket);
    }
    for (ClientSocket socket : unread) clientReadable(socket);
    std::vector<ClientSocket> gone;
    for (const Client& client : clients_) {
        if (sockets_.hungUp(client.socket)) gone.push_back(client.socket);
    }
    for (ClientSocket socket : gone) letGo(*find(socket), Connection::Next::LetGo);
    if (clients_.size() >= kMaxClients) letGo(silentLongest(), Connection::Next::LetGo);
}

// Its waiting lines, then what it sent since, until this turn's share is
// answered or nothing more has come.
void Service::serve(Client& client) {
    using Kind = ServiceSockets::Received::Kind;
    std::size_t share = kLinesPerTurn;
    while (true) {
        Answers answers(*this, client);
        if (journal_ != nullptr) journal_->answering(client.peer);
        const Connection::Answered answered = client.connection.answer(rig_, answers, share);
        if (journal_ != nullptr) journal_->answered();
        if (answered.next != Connection::Next::Serve) {
            letGo(client, answered.next);
            return;
        }
        share -= answered.lines;
        if (client.connection.waiting() || (share == 0 && client.mayHaveBytes)) {
            waitForNextTurn(client);
            return;
        }
        if (!client.mayHaveBytes) return;
        char buffer[kReadChunk];
        const ServiceSockets::Received received = sockets_.receive(client.socket, buffer);
        if (received.kind == Kind::Nothing) {
            client.mayHaveBytes = false;
            return;
        }
        if (received.kind == Kind::Ended) {
            letGo(client, Connection::Next::LetGo);
            return;
        }
        client.lastHeard = clock_.now();
        client.connection.take({buffer, received.size});
    }
}

void Service::waitForNextTurn(Client& client) {
    client.waitingTurn = true;
    if (turnCalled_) return;
    turnCalled_ = true;
    sockets_.callNextTurn();
}

void Service::letGo(Client& client, Connection::Next why) {
    if (why == Connection::Next::LetGoOverlong) {
        sockets_.endSending(client.socket);
        char buffer[kReadChunk];
        for (int chunk = 0; chunk < kDiscardChunks; ++chunk) {
            if (sockets_.receive(client.socket, buffer).kind != ServiceSockets::Received::Kind::Bytes) break;
        }
    }
    sockets_.close(client.socket);
    const net::PeerAddress peer = client.peer;
    clients_.erase(clients_.begin() + (&client - clients_.data()));
    if (journal_ != nullptr) journal_->clientLeft(peer);
}

// Ties in silence go to the earlier comer: the list keeps arrival order,
// and the first of equals is the one found.
Service::Client& Service::silentLongest() {
    return *std::min_element(clients_.begin(), clients_.end(),
                             [](const Client& a, const Client& b) { return a.lastHeard < b.lastHeard; });
}

}  // namespace tovirel::rigctl
