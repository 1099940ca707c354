#pragma once

#include <string>
#include <string_view>

namespace tovirel::win32 {

// UTF-8 inside the program, UTF-16 at every Win32 call.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace tovirel::win32
