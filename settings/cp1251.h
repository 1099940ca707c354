#pragma once

#include <string>
#include <string_view>

namespace tovirel {

// The settings file keeps texts in Windows-1251, as older installations
// wrote them. Characters it cannot hold become '?'.
std::string cp1251ToUtf8(std::string_view bytes);
std::string utf8ToCp1251(std::string_view utf8);

}  // namespace tovirel
