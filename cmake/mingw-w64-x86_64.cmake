# Cross build of lexpak.exe for 64-bit Windows with Debian's mingw-w64, its programs run under
# Wine. The -posix compilers are named on purpose: the plain names may be the win32-threads
# variant, whose standard library has no std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LEXPAK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LEXPAK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LEXPAK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LEXPAK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LEXPAK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without -static every program needs the compiler's three DLLs beside it, and a DLL Wine cannot
# find ends the program with 53, which is also the program's own "not found".
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every program the build or ctest runs goes through Wine, in a prefix of this build tree's own,
# so that no other build's Wine server can end a test early (and so make it pass).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
