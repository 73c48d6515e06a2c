# 32-bit Windows (i686) with MinGW-w64: cmake -DCMAKE_TOOLCHAIN_FILE=<this> ...
set(ZELTA_MINGW_TRIPLE i686-w64-mingw32)
set(ZELTA_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)

# The signal paths are defined in single precision: compute in SSE registers,
# not in the x87 unit, whose wider intermediates would change the output.
# Hosts built with other compilers keep the stack only 4-byte aligned, so
# every function that needs more for SSE spills aligns its own frame.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
