# Shared by the shipped program's toolchain files, which then include their
# width's test toolchain: the win32 thread model, optimised as a whole at
# link time and held to its size limit.
set(TOVIREL_MINGW_THREADS win32)
set(TOVIREL_SHIPPED_BUILD ON)
# The tests need the threads this model leaves out: off whatever the
# command line says, so that a release folder builds as a whole.
set(TOVIREL_TESTS OFF)
# One thread and no run-time type queries: neither guarded statics nor
# type information are needed.
set(CMAKE_CXX_FLAGS_INIT "-fno-rtti -fno-threadsafe-statics")
