# The shipped 64-bit program; no tests.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-release-common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-x86_64.cmake)
