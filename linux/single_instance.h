#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "linux/event_loop.h"
#include "settings/instance_lock.h"

namespace tovirel::posix {

// The settings file's lock: a local socket in the abstract namespace, named
// from the file's path and the user's id, so a crash leaves nothing behind.
// A later program sends one request line; the holder answers with one line
// saying who it is and closes.
class SocketInstanceLock : public InstanceLock {
public:
    explicit SocketInstanceLock(std::string settingsPath) : settingsPath_(std::move(settingsPath)) {}
    ~SocketInstanceLock() override;
    SocketInstanceLock(const SocketInstanceLock&) = delete;
    SocketInstanceLock& operator=(const SocketInstanceLock&) = delete;

    Claim claim() override;
    std::optional<SettingsOwner> owner() override;
    std::optional<SettingsOwner> raiseOwner() override;
    // The listening socket once claimed; -1 before, or where sockets fail.
    int fd() const { return fd_; }

private:
    std::string settingsPath_;
    int fd_ = -1;
};

// Answers the programs that ask a claimed lock, through the loop, until
// destroyed. Each peer's request is gathered as it arrives, so a peer that
// says nothing holds up neither the loop nor the next peer; it is dropped
// after peerLimit, as is one that sends more than a request.
class InstanceAnswering {
public:
    static constexpr std::chrono::milliseconds kPeerLimit{2000};

    InstanceAnswering(const SocketInstanceLock& lock, EventLoop& loop, OwnerAnswers answers,
                      std::chrono::milliseconds peerLimit = kPeerLimit);
    ~InstanceAnswering();
    InstanceAnswering(const InstanceAnswering&) = delete;
    InstanceAnswering& operator=(const InstanceAnswering&) = delete;

private:
    struct Peer {
        std::string request;
        EventLoop::TimerId timer = 0;
    };
    void acceptPeers();
    void readFrom(int peer);
    void answer(int peer, std::string_view request);
    void drop(int peer);

    int listening_;
    EventLoop& loop_;
    OwnerAnswers answers_;
    std::chrono::milliseconds peerLimit_;
    std::map<int, Peer> peers_;
};

// The waits between claims while a holder may be ending: a twentieth of a
// second each, for two seconds in all.
std::function<bool()> claimRetries();

// True when both paths name the same device (ttyUSB0, /dev/ttyUSB0 and a
// link to it alike).
bool samePort(const std::string& first, const std::string& second);

}  // namespace tovirel::posix
