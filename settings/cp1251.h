#pragma once

#include <string>
#include <string_view>

namespace tovirel {

// The settings file keeps texts in Windows-1251, as older installations
// wrote them. Characters it cannot hold become '?'.
std::string cp1251ToUtf8(std::string_view bytes);
std::string utf8ToCp1251(std::string_view utf8);

// Well-formed UTF-8: no stray, overlong or surrogate sequences.
bool isValidUtf8(std::string_view bytes);

}  // namespace tovirel
