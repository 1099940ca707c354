// Library functions compiled here rather than taken from libstdc++.a. In
// Debian's MinGW-w64 build of it their unwind data sits in COMDAT sections
// without a symbol, which ld.lld's --gc-sections drops while it keeps the
// functions, so an exception thrown inside one, or passing through it,
// ends the program instead of reaching its handler. Compiled here, they
// carry unwind data the linker ties to them, and the linker takes these
// definitions before the library's. The post-link check
// (cmake/check_unwind.py) names any function that still lacks unwind data;
// only the string members it found are compiled, not the whole class: each
// member compiled here is emitted whole, so the small ones would be called
// where they are now inlined. The copy-on-write string, which the
// library's exception classes use, is in library_instances_cow_string.cpp.
#include <ext/concurrence.h>
#include <string>

template std::string::pointer std::string::_M_create(size_type&, size_type);
template void std::string::_M_assign(const std::string&);
template int std::string::compare(const char*) const;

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
