#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tuning/channel_plan.h"
#include "tuning/session.h"

namespace tovirel::rigctl {

// Longer lines are refused and their client let go.
inline constexpr std::size_t kMaxLineLength = 1024;
// A logger, a digital-mode program and a map poll together; more are turned away.
inline constexpr std::size_t kMaxClients = 16;

// Hamlib's status codes as the protocol sends them.
enum Status : int {
    kOk = 0,
    kInvalidArgument = -1,
    kIoError = -6,
    kProtocolError = -8,
    kNotAvailable = -11,
};

// What the protocol asks of the radio it serves.
class Rig {
public:
    virtual ~Rig() = default;
    // None while no channel is on show.
    virtual std::optional<std::int64_t> frequencyHz() const = 0;
    // A frequency it cannot tune leaves the radio untouched.
    virtual Session::Tuning tuneTo(std::int64_t hz) = 0;
    virtual OperatingMode mode() const = 0;
    virtual void setMode(std::string_view name, int passbandHz) = 0;
    virtual bool poweredOn() const = 0;
    // False when the word did not reach the board.
    virtual bool setPower(bool on) = 0;
    virtual std::vector<FrequencyRange> receiveRanges() const = 0;
};

// A command answered with a status other than kOk.
struct Refusal {
    // The command and its arguments as the client sent them.
    std::string request;
    int status = kOk;
    bool operator==(const Refusal&) const = default;
};

struct Reply {
    std::string text;
    // The client asked to go; the text, if any, is its last.
    bool close = false;
    std::vector<Refusal> refusals;
};

// Runs the commands of one line (without its line end) one after another,
// as rigctld reads them, and answers them in order: a letter needs no blank
// before the next command ("fmv"), a command's arguments are the words after
// it, a prefix belongs to the command it stands before, '#' starts a comment.
// Unlike rigctld, an argument glued to its letter is refused, and one missing
// is not awaited from the next line. An unknown command is answered RPRT -11
// and ends the line.
Reply answerLine(Rig& rig, std::string_view line);

// The answer to a line longer than kMaxLineLength, told by its first bytes,
// before the client is let go.
Reply overlongLineReply(std::string_view start);

// The shared tuning session as the protocol's radio.
class SessionRig : public Rig {
public:
    explicit SessionRig(Session& session) : session_(session) {}

    std::optional<std::int64_t> frequencyHz() const override { return session_.dialFrequencyHz(); }
    Session::Tuning tuneTo(std::int64_t hz) override { return session_.tuneTo(hz); }
    OperatingMode mode() const override { return session_.mode(); }
    void setMode(std::string_view name, int passbandHz) override { session_.setMode(name, passbandHz); }
    bool poweredOn() const override { return session_.poweredOn(); }
    bool setPower(bool on) override { return session_.setPower(on); }
    std::vector<FrequencyRange> receiveRanges() const override;

private:
    Session& session_;
};

}  // namespace tovirel::rigctl
