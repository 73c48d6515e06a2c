# 64-bit Windows (x86_64) with MinGW-w64: cmake -DCMAKE_TOOLCHAIN_FILE=<this> ...
set(ZELTA_MINGW_TRIPLE x86_64-w64-mingw32)
set(ZELTA_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
