#include "rigctl/connection.h"

namespace tovirel::rigctl {

Connection::Next Connection::feed(std::string_view bytes, Rig& rig, AnswerSink& client) {
    const LineAssembler::Lines lines = lines_.feed(bytes);
    for (const std::string& line : lines.complete) {
        const Reply reply = answerLine(rig, line);
        if (!client.send(reply.text) || reply.close) return Next::LetGo;
    }
    if (!lines.overlong) return Next::Serve;
    // Let go whether or not it took the answer: nothing more it sends is read.
    client.send(overlongLineReply());
    return Next::LetGoOverlong;
}

}  // namespace tovirel::rigctl
