# The shipped 64-bit program: the win32 thread model, optimised as a whole
# at link time and held to its size limit; no tests.
set(TOVIREL_MINGW_THREADS win32)
set(TOVIREL_SHIPPED_BUILD ON)
# One thread and no run-time type queries: neither guarded statics nor
# type information are needed.
set(CMAKE_CXX_FLAGS_INIT "-fno-rtti -fno-threadsafe-statics")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-x86_64.cmake)
