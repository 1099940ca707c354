#include "rigctl/connection.h"

namespace tovirel::rigctl {
namespace {

// False when the client could not take the reply's text.
bool deliver(const Reply& reply, AnswerSink& client) {
    for (const Refusal& refusal : reply.refusals) client.refused(refusal);
    return client.send(reply.text);
}

}  // namespace

void Connection::take(std::string_view bytes) {
    for (std::string& line : assembler_.feed(bytes)) lines_.push_back(std::move(line));
}

Connection::Answered Connection::answer(Rig& rig, AnswerSink& client, std::size_t most) {
    Answered answered;
    for (; answered.lines < most && next_ < lines_.size(); ++answered.lines) {
        const Reply reply = answerLine(rig, lines_[next_++]);
        if (!deliver(reply, client) || reply.close) {
            answered.next = Next::LetGo;
            return answered;
        }
    }
    if (next_ < lines_.size()) return answered;
    lines_.clear();
    next_ = 0;
    if (!assembler_.refused()) return answered;
    // Let go whether or not it took the answer: nothing more it sends is read.
    deliver(overlongLineReply(assembler_.overlongStart()), client);
    answered.next = Next::LetGoOverlong;
    return answered;
}

}  // namespace tovirel::rigctl
