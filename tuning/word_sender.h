#pragma once

#include <string_view>

namespace tovirel {

// Where a tuning's control word goes: the board's lines, or a recorder.
class WordSender {
public:
    virtual ~WordSender() = default;
    // False when the word reached no board: no port open, or the lines failed.
    virtual bool sendWord(std::string_view word) = 0;
    // Whether a word could reach a board now: a port is open.
    virtual bool canSend() const = 0;
};

}  // namespace tovirel
