// libFuzzer target: no client's bytes may crash the rigctld command parser,
// and every answer must be lines a client can read: ended by a newline,
// printable, and never a positive status; a client let go has its status
// last, and each refusal quotes the line as it was sent.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rigctl/line_assembler.h"
#include "rigctl/protocol.h"
#include "tests/support/fake_tuner_view.h"
#include "tuning/session.h"

namespace {

using namespace tovirel;

void check(bool condition) {
    if (!condition) std::abort();
}

bool isStatusWellFormed(std::string_view line) {
    std::string_view code = line.substr(5);
    if (code == "0") return true;
    if (code.size() < 2 || code.front() != '-' || code[1] == '0') return false;
    code.remove_prefix(1);
    return code.find_first_not_of("0123456789") == std::string_view::npos;
}

void checkAnswer(std::string_view line, const rigctl::Reply& reply) {
    const std::string_view text = reply.text;
    if (reply.close) check(text.ends_with("RPRT 0\n") || text.ends_with("RPRT -8\n"));
    for (const rigctl::Refusal& refusal : reply.refusals) {
        check(!refusal.request.empty());
        if (line.size() <= rigctl::kMaxLineLength) check(line.find(refusal.request) != std::string_view::npos);
    }
    check(text.empty() || text.back() == '\n');
    for (char c : text) check(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with("RPRT ")) check(isStatusWellFormed(line));
        start = end + 1;
    }
}

void checkSession(const Session& session, const testing_support::RecordingSender& sender) {
    for (const std::string& word : sender.words) check(word.size() == 24);
    const auto hz = session.dialFrequencyHz();
    check(hz.has_value() && channelForFrequency(*hz).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    testing_support::RecordingSender sender;
    Session session(sender);
    TunerState& state = session.state();
    state.Band = kBand40;
    state.ChanCode80 = 0x11;
    state.ChanCode40 = 0x21;
    state.ChanCode20 = 0x31;
    session.refresh();
    rigctl::SessionRig rig(session);

    checkAnswer(bytes, rigctl::answerLine(rig, bytes));

    // The same bytes as a client would send them, in two pieces.
    rigctl::LineAssembler assembler;
    const std::size_t cut = size / 2;
    for (std::string_view piece : {bytes.substr(0, cut), bytes.substr(cut)}) {
        for (const std::string& line : assembler.feed(piece)) {
            check(line.size() <= rigctl::kMaxLineLength && line.find('\n') == std::string::npos);
            const rigctl::Reply reply = rigctl::answerLine(rig, line);
            checkAnswer(line, reply);
            if (reply.close) break;
        }
        if (assembler.refused()) break;
    }
    checkSession(session, sender);
    return 0;
}
