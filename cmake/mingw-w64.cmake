# Cross-building for Windows x64 with Debian's MinGW-w64 (the posix thread
# model, whose C++ library has std::thread). TANDREL_WINDOWS_PREFIX names the
# libraries that scripts/windows-deps.sh cross-built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tandrel_ziel x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tandrel_ziel}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tandrel_ziel}-g++-posix)
set(CMAKE_RC_COMPILER ${tandrel_ziel}-windres)
set(CMAKE_AR ${tandrel_ziel}-ar)
set(CMAKE_RANLIB ${tandrel_ziel}-ranlib)

# The prefix reaches try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TANDREL_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${tandrel_ziel} ${TANDREL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
