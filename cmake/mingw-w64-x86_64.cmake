# Cross-building for Windows x64 on Debian with MinGW-w64, posix-thread flavour (std::thread and Qt need it).
# The dependencies built by scripts/windows-deps live in prefixes outside the MinGW root: VIRETH_WINDOWS_PREFIXES
# (a list) adds them to the roots that libraries, headers and packages are searched in, and nothing of the
# build machine's own (Linux) libraries is ever found for the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR ${mingw_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile runs this file again in a project of its own: hand the prefixes on to it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VIRETH_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${VIRETH_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
