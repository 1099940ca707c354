#pragma once

#include "tuning/tuner_state.h"

namespace tovirel::fltk {

// The text goes both on the clipboard (Ctrl+V) and on the primary
// selection (the middle button), as X programs expect.
class Clipboard : public tovirel::Clipboard {
public:
    void setText(std::string_view text) override;
};

}  // namespace tovirel::fltk
