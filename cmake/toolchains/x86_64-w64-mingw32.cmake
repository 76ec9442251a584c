# Cross-building for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread and
# std::mutex need); the tests run under wine, which CTest and GoogleTest's
# test discovery put in front of every target program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(pixtv_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${pixtv_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${pixtv_target}-g++-posix)
set(CMAKE_RC_COMPILER ${pixtv_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${pixtv_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) linked into
# every program and DLL, so that they run without the toolchain's DLLs on
# the search path. A DLL exports all its own functions when nothing names
# its exports, but not those of the runtime linked into it: every DLL has
# its own copy of them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,libgcc.a:libgcc_eh.a:libstdc++.a:libpthread.a:libwinpthread.a")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,libgcc.a:libgcc_eh.a:libstdc++.a:libpthread.a:libwinpthread.a")

# wine64 runs the programs, in a wine prefix of the build folder's own (made
# on first use), with wine's diagnostics off.
find_program(PIXTV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PIXTV_WINE64 NAMES wine64 wine)
if(PIXTV_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
      ${PIXTV_WINE64})
endif()
