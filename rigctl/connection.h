#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rigctl/line_assembler.h"
#include "rigctl/protocol.h"

namespace tovirel::rigctl {

// Where a client's answers go, its socket as each listener reaches it, and
// the word of every request it was refused.
class AnswerSink {
public:
    // False when the client could not take the whole text.
    virtual bool send(std::string_view text) = 0;
    virtual void refused(const Refusal& refusal) = 0;

protected:
    // Never deleted through this interface: no destructors in the vtable.
    ~AnswerSink() = default;
};

// One client of the service: its bytes, however they arrive, cut into lines
// that wait until they are answered in turn. The listener owns the socket
// and lets it go when asked to.
class Connection {
public:
    enum class Next {
        Serve,            // keep reading the client
        LetGo,            // it quit, or could not take an answer
        LetGoOverlong,    // it sent an over-long line and has had its answer
    };
    struct Answered {
        Next next = Next::Serve;
        std::size_t lines = 0;
    };

    void take(std::string_view bytes);
    // Lines, or an over-long line's answer, wait.
    bool waiting() const { return next_ < lines_.size() || assembler_.refused(); }
    // Answers at most `most` waiting lines, in order; the over-long line's
    // answer follows the lines before it.
    Answered answer(Rig& rig, AnswerSink& client, std::size_t most);

private:
    LineAssembler assembler_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

}  // namespace tovirel::rigctl
