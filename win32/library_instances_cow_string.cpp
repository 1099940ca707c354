// The copy-on-write string, which the library's exception classes keep
// their messages in, compiled here for the reason library_instances.cpp
// gives. Built with _GLIBCXX_USE_CXX11_ABI=0 (win32/CMakeLists.txt), under
// which std::string names it.
#include <string>

template std::string& std::string::assign(const std::string&);
template void std::string::swap(std::string&);
template char* std::string::_S_construct(size_type, char, const std::allocator<char>&);
template std::string::_Rep* std::string::_Rep::_S_create(size_type, size_type, const std::allocator<char>&);
template char* std::string::_Rep::_M_clone(const std::allocator<char>&, size_type);
template void std::string::_Rep::_M_dispose(const std::allocator<char>&);
template void std::string::_Rep::_M_destroy(const std::allocator<char>&);
