# The shipped 32-bit program; no tests.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-release-common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
