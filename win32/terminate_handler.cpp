// The library's verbose terminate handler prints through the demangler and
// printf, which alone make up most of a small program; an uncaught exception
// here ends the program just the same without them. Linked into the
// executable itself, so the library's handler is never pulled in; visible
// to the library when the shipped build optimises the program as a whole.
#include <cstdlib>

namespace __gnu_cxx {

[[gnu::externally_visible]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
