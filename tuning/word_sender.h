#pragma once

#include <string_view>

namespace tovirel {

// Where a tuning's control word goes: the board's lines, or a recorder.
class WordSender {
public:
    virtual ~WordSender() = default;
    virtual void sendWord(std::string_view word) = 0;
};

}  // namespace tovirel
