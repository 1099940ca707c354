# The shipped 32-bit program: the win32 thread model, no tests.
set(TOVIREL_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
