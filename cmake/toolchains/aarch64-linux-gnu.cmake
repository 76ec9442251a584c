# Cross-building for 64-bit ARM Linux with Debian's cross toolchain
# (g++-aarch64-linux-gnu); the tests run under qemu's user-mode emulator
# (qemu-user-static), which CTest and GoogleTest's test discovery put in
# front of every target program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(pixtv_target aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${pixtv_target}-gcc)
set(CMAKE_CXX_COMPILER ${pixtv_target}-g++)

# The target's C and C++ runtime, where the emulator's loader looks too.
set(pixtv_target_root /usr/${pixtv_target})
set(CMAKE_FIND_ROOT_PATH ${pixtv_target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(PIXTV_QEMU_AARCH64 qemu-aarch64-static)
if(PIXTV_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PIXTV_QEMU_AARCH64} -L ${pixtv_target_root})
endif()
