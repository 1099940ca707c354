#include "win32/rigctl_listener.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <vector>

#include "i18n/i18n.h"
#include "win32/system_language.h"
#include "win32/wide_text.h"

namespace tovirel::win32 {
namespace {

// Connections wait in the system's queue until the window next runs; a
// short queue makes a client that connects in quick succession wait out
// TCP's one-second retry.
constexpr int kListenBacklog = SOMAXCONN;
constexpr int kReadChunk = 4096;
// Enough to take what an over-long line's client had already sent, so
// closing does not reset the connection before it reads its answer.
constexpr int kDiscardChunks = 64;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

void discardUnread(SOCKET client) {
    char buffer[kReadChunk];
    for (int chunk = 0; chunk < kDiscardChunks; ++chunk) {
        if (recv(client, buffer, sizeof buffer, 0) <= 0) return;
    }
}

// Answers are a few hundred bytes at most; a client whose socket cannot
// take one at once has stopped reading and must not hold the window.
class SocketAnswers final : public rigctl::AnswerSink {
public:
    explicit SocketAnswers(SOCKET client) : client_(client) {}

    bool send(std::string_view text) override {
        while (!text.empty()) {
            const int sent = ::send(client_, text.data(), static_cast<int>(text.size()), 0);
            if (sent <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

private:
    SOCKET client_;
};

// The errors a listener meets, in the catalog's words.
std::optional<std::string> knownSocketErrorText(int error) {
    switch (error) {
        case WSAEADDRINUSE: return i18n::text(i18n::Msg::SocketPortInUse);
        case WSAEADDRNOTAVAIL: return i18n::text(i18n::Msg::SocketAddressNotHere);
        case WSAEACCES: return i18n::text(i18n::Msg::SocketAccessRefused);
        default: return std::nullopt;
    }
}

}  // namespace

// Any other error in the system's words when it has them in the user's
// language (Wine has none for the network), else by its number.
std::string socketErrorText(int error) {
    if (auto known = knownSocketErrorText(error)) return *known;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), uiLanguageOf(i18n::currentLanguage()), reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    std::string result = length == 0 ? std::string() : trimmed(narrow({text, length}));
    LocalFree(text);
    if (result.empty()) return i18n::text(i18n::Msg::SocketError, error);
    return result;
}

RigctlListener::RigctlListener(rigctl::Rig& rig, HWND window, UINT message)
    : rig_(rig), window_(window), message_(message) {}

RigctlListener::~RigctlListener() {
    while (!clients_.empty()) dropClient(clients_.front().first);
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (winsockStarted_) WSACleanup();
}

std::optional<std::string> RigctlListener::listen(const std::string& address, std::uint16_t port) {
    const std::string where = address + ":" + std::to_string(port);
    if (!winsockStarted_) {
        WSADATA data;
        const int error = WSAStartup(MAKEWORD(2, 2), &data);
        if (error != 0) return where + ": " + socketErrorText(error);
        winsockStarted_ = true;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (InetPtonA(AF_INET, address.c_str(), &local.sin_addr) != 1) return i18n::text(i18n::Msg::NotIpv4Address, where);
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return where + ": " + socketErrorText(WSAGetLastError());
    // Windows lets a second program bind a port in use unless told not to.
    const BOOL exclusive = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    int length = sizeof local;
    if (bind(socket, reinterpret_cast<sockaddr*>(&local), length) != 0 || ::listen(socket, kListenBacklog) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        WSAAsyncSelect(socket, window_, message_, FD_ACCEPT) != 0) {
        const std::string reason = where + ": " + socketErrorText(WSAGetLastError());
        closesocket(socket);
        return reason;
    }
    listener_ = socket;
    port_ = ntohs(local.sin_port);
    return std::nullopt;
}

void RigctlListener::onSocketEvent(WPARAM socket, LPARAM event) {
    const auto which = static_cast<SOCKET>(socket);
    if (which == listener_ && listener_ != INVALID_SOCKET) {
        acceptClients();
        return;
    }
    // An event may come after its client was let go.
    if (clientOf(which) == clients_.end()) return;
    if (WSAGETSELECTEVENT(event) == FD_READ) {
        readClient(which);
        return;
    }
    // Closing: what the client sent before it went is still answered, and
    // its end read lets it go. An event left from an earlier client with
    // the same handle finds nothing to read and changes nothing.
    while (readClient(which)) {
    }
}

void RigctlListener::acceptClients() {
    for (;;) {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        if (clients_.size() >= rigctl::kMaxClients) letGoOfClientsThatLeft();
        if (clients_.size() >= rigctl::kMaxClients || WSAAsyncSelect(client, window_, message_, FD_READ | FD_CLOSE) != 0) {
            closesocket(client);
            continue;
        }
        clients_.emplace_back(client, rigctl::Connection());
    }
}

// Clients that hung up still hold their places until their close event
// comes through the window's queue; a newcomer must not be refused for them.
void RigctlListener::letGoOfClientsThatLeft() {
    std::vector<SOCKET> left;
    for (const auto& [client, connection] : clients_) {
        char byte = 0;
        const int peeked = recv(client, &byte, 1, MSG_PEEK);
        if (peeked == 0 || (peeked < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) left.push_back(client);
    }
    for (SOCKET client : left) {
        while (readClient(client)) {
        }
    }
}

bool RigctlListener::readClient(SOCKET client) {
    char buffer[kReadChunk];
    const int received = recv(client, buffer, sizeof buffer, 0);
    if (received < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return false;
    if (received <= 0) {
        dropClient(client);
        return false;
    }
    SocketAnswers answers(client);
    const rigctl::Connection::Next next =
        clientOf(client)->second.feed({buffer, static_cast<std::size_t>(received)}, rig_, answers);
    if (next == rigctl::Connection::Next::Serve) return true;
    if (next == rigctl::Connection::Next::LetGoOverlong) {
        shutdown(client, SD_SEND);
        discardUnread(client);
    }
    dropClient(client);
    return false;
}

RigctlListener::Clients::iterator RigctlListener::clientOf(SOCKET client) {
    return std::find_if(clients_.begin(), clients_.end(), [client](const auto& entry) { return entry.first == client; });
}

void RigctlListener::dropClient(SOCKET client) {
    // No more events for it: its handle may be reused by the next client.
    WSAAsyncSelect(client, window_, 0, 0);
    if (const auto found = clientOf(client); found != clients_.end()) clients_.erase(found);
    closesocket(client);
}

}  // namespace tovirel::win32
