#pragma once

#include "tuning/tuner_state.h"

namespace tovirel::posix {

// The text goes both on the clipboard (Ctrl+V) and on the primary
// selection (the middle button), as X programs expect.
class FltkClipboard : public Clipboard {
public:
    void setText(std::string_view text) override;
};

}  // namespace tovirel::posix
