#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovirel::rigctl {

// Cuts one client's bytes, as they arrive in pieces, into command lines.
// LF ends a line, and so does CR LF. A line longer than kMaxLineLength
// refuses the client: nothing it sends afterwards is taken.
class LineAssembler {
public:
    // The lines the bytes complete, without their line ends.
    std::vector<std::string> feed(std::string_view bytes);
    // An over-long line came: nothing more is taken.
    bool refused() const { return refused_; }
    // The start of the over-long line, once one was refused.
    std::string_view overlongStart() const { return refused_ ? std::string_view(pending_) : std::string_view(); }

private:
    // After a refusal, the over-long line's start, no longer than a line.
    std::string pending_;
    bool refused_ = false;
};

}  // namespace tovirel::rigctl
