# What both Windows toolchains share; QRSYM_MINGW_TRIPLE names the target.
# The posix thread variants are used: the default (win32 thread model)
# compilers lack std::mutex, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QRSYM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QRSYM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QRSYM_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${QRSYM_MINGW_TRIPLE}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${QRSYM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
