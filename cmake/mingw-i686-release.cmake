# The shipped 32-bit program: the win32 thread model, no tests.
set(TOVIREL_MINGW_THREADS win32)
# One thread and no run-time type queries: neither guarded statics nor
# type information are needed.
set(CMAKE_CXX_FLAGS_INIT "-fno-rtti -fno-threadsafe-statics")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
