# 32-bit Raspberry Pi OS.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TOOLCHAIN_PREFIX arm-linux-gnueabihf)
set(TOVIREL_DEB_ARCH armhf)
set(TOVIREL_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
