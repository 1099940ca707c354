#pragma once

#include "ui/clipboard.h"

namespace tovirel::fltk {

// The text goes both on the clipboard (Ctrl+V) and on the primary
// selection (the middle button), as X programs expect.
class Clipboard : public ui::Clipboard {
public:
    void setText(std::string_view text) override;
};

}  // namespace tovirel::fltk
