# 64-bit Raspberry Pi OS and Ubuntu on the Pi.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TOOLCHAIN_PREFIX aarch64-linux-gnu)
set(TOVIREL_DEB_ARCH arm64)
set(TOVIREL_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
