# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain.
#
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The posix thread model is used (std::thread needs it); libgcc, libstdc++ and winpthread are
# linked statically, so the executables need no DLL beyond those that come with Windows (or Wine).
# Libraries cross-built by scripts/install-windows-deps are found in WINDOWS_DEPS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${MINGW_TRIPLE}-gcc-posix ${MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_TRIPLE}-g++-posix ${MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_TRIPLE}-windres)

if(NOT DEFINED WINDOWS_DEPS_PREFIX AND DEFINED ENV{WINDOWS_DEPS_DIR})
  # The same variable that tells scripts/install-windows-deps where to build them.
  set(WINDOWS_DEPS_PREFIX "$ENV{WINDOWS_DEPS_DIR}/prefix")
elseif(NOT DEFINED WINDOWS_DEPS_PREFIX)
  set(WINDOWS_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-mingw-deps/prefix")
endif()
get_filename_component(WINDOWS_DEPS_PREFIX "${WINDOWS_DEPS_PREFIX}" ABSOLUTE)
set(WINDOWS_DEPS_PREFIX "${WINDOWS_DEPS_PREFIX}" CACHE PATH "Static MinGW builds of freeglut and libpng")

# Headers and libraries come from the MinGW sysroot and our own prefix, never from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} "${WINDOWS_DEPS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests built for Windows run under Wine on the build machine.
find_program(WINE_PROGRAM NAMES wine wine64 PATHS /usr/lib/wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${WINE_PROGRAM}")
endif()
