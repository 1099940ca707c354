#pragma once

#include <string_view>

namespace tovirel::ui {

// The system clipboard, text only. Throws when the text cannot be placed
// (the clipboard is held elsewhere).
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view text) = 0;
};

}  // namespace tovirel::ui
