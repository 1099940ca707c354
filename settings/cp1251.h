#pragma once

#include <string>
#include <string_view>

namespace tovirel {

// Windows-1251, in which older installations wrote the settings' texts.
// Characters it cannot hold become '?' (the settings file then keeps the
// text in UTF-8).
std::string cp1251ToUtf8(std::string_view bytes);
std::string utf8ToCp1251(std::string_view utf8);

// Well-formed UTF-8: no stray, overlong or surrogate sequences.
bool isValidUtf8(std::string_view bytes);

}  // namespace tovirel
