// The copy-on-write string, which the library's exception classes keep
// their messages in, compiled here for the reason library_instances.cpp
// gives. Built with _GLIBCXX_USE_CXX11_ABI=0 (win32/CMakeLists.txt), under
// which std::string names it.
#include <string>

template class std::basic_string<char>;
