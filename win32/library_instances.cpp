// Library functions compiled here rather than taken from libstdc++.a. In
// Debian's MinGW-w64 build of it their unwind data sits in COMDAT sections
// without a symbol, which ld.lld's --gc-sections drops while it keeps the
// functions, so an exception thrown inside one, or passing through it,
// ends the program instead of reaching its handler. Compiled here, they
// carry unwind data the linker ties to them, and the linker takes these
// definitions before the library's; what goes unused is dropped. The
// post-link check (cmake/check_unwind.py) names any function that still
// lacks unwind data. The copy-on-write string, which the library's
// exception classes use, is in library_instances_cow_string.cpp.
#include <ext/concurrence.h>
#include <string>

template class std::basic_string<char>;

namespace {

// The lock error classes are inline: taking the throwers' addresses makes
// them, their classes' destructors and what() compiled here too. The
// condition variable's exist only in the POSIX thread model the tests use.
[[gnu::used]] void (*const kLockErrorThrowers[])() = {
    &__gnu_cxx::__throw_concurrence_lock_error,
    &__gnu_cxx::__throw_concurrence_unlock_error,
#ifdef __GTHREAD_HAS_COND
    &__gnu_cxx::__throw_concurrence_broadcast_error,
    &__gnu_cxx::__throw_concurrence_wait_error,
#endif
};

}  // namespace
