# Cross-building talvor for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, against the
# arm64 libraries of the build machine (dpkg --add-architecture arm64; zlib1g-dev:arm64, libsqlite3-dev:arm64, and
# libgtest-dev:arm64 for the tests): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(ZLIB_LIBRARY /usr/lib/aarch64-linux-gnu/libz.so CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/include CACHE PATH "")
# The history's store: Debian's libsqlite3-dev:arm64 (its header is the build machine's).
set(SQLite3_LIBRARY /usr/lib/aarch64-linux-gnu/libsqlite3.so CACHE FILEPATH "")
set(SQLite3_INCLUDE_DIR /usr/include CACHE PATH "")
# Tests run under qemu-user from the build machine's ctest, with the arm64 run-time
# libraries of the build machine (libc6:arm64, libstdc++6:arm64, zlib1g:arm64 and libsqlite3-0:arm64
# under /),
# as the package's users have them. The cross compiler's own copy of the C library
# (/usr/aarch64-linux-gnu) is not used to run: under qemu-user 7.2 every program that
# starts a thread hangs with it.
find_program(TALVOR_QEMU qemu-aarch64)
if(TALVOR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVOR_QEMU} -L /)
endif()
# The Debian package is one for arm64.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
