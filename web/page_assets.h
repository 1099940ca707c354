#pragma once

#include <string_view>

namespace tovirel::web {

// The page's styles: one column on a phone, the same centred on a desktop.
extern const std::string_view kPageStyle;
// The page's script: the state from /events, taps through fetch.
extern const std::string_view kPageScript;

}  // namespace tovirel::web
