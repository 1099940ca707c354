#include "rigctl/line_assembler.h"

#include "rigctl/protocol.h"

namespace tovirel::rigctl {
namespace {

// A CR may still be waiting for its LF.
constexpr std::size_t kLongestPending = kMaxLineLength + 1;

}  // namespace

std::vector<std::string> LineAssembler::feed(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!refused_ && !bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (pending_.size() + piece.size() > kLongestPending) {
            pending_ += piece.substr(0, kLongestPending - pending_.size());
            refused_ = true;
            break;
        }
        pending_ += piece;
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        if (pending_.size() > kMaxLineLength) {
            refused_ = true;
            break;
        }
        lines.push_back(std::move(pending_));
        pending_.clear();
    }
    return lines;
}

}  // namespace tovirel::rigctl
