#pragma once

#include <string_view>

#include "rigctl/line_assembler.h"
#include "rigctl/protocol.h"

namespace tovirel::rigctl {

// Where a client's answers go: its socket, as each listener reaches it.
class AnswerSink {
public:
    // False when the client could not take the whole text.
    virtual bool send(std::string_view text) = 0;

protected:
    // Never deleted through this interface: no destructors in the vtable.
    ~AnswerSink() = default;
};

// One client of the service: its bytes, however they arrive, cut into lines
// and answered in turn. The listener owns the socket and lets it go when
// asked to.
class Connection {
public:
    enum class Next {
        Serve,            // keep reading the client
        LetGo,            // it quit, or could not take an answer
        LetGoOverlong,    // it sent an over-long line and has had its answer
    };

    Next feed(std::string_view bytes, Rig& rig, AnswerSink& client);

private:
    LineAssembler lines_;
};

}  // namespace tovirel::rigctl
