# Cross-building talvor.exe for 64-bit Windows with Debian's mingw-w64 (posix thread model,
# for std::thread): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The header-only JSON library of the build machine serves the target as well.
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "")
# zlib linked in, and the compiler's own runtime too: talvor.exe needs no DLL beside it.
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include CACHE PATH "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests run under wine from the build machine's ctest.
find_program(TALVOR_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TALVOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVOR_WINE})
endif()
