# 64-bit Windows, built with MinGW-w64 and run through wine.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The posix thread model: GoogleTest needs std::mutex, which g++ 12's default
# win32 model lacks.
require_tool(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64)
require_tool(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64)
require_tool(wine wine64 wine64 /usr/lib/wine)
require_tool(wineserver wineserver wine64 /usr/lib/wine)
use_cross_sysroot(/usr/x86_64-w64-mingw32)

# A prefix of the build's own (made by the first start, which takes a few
# seconds), no debug chatter, no offer to install Mono or Gecko, and nothing
# of the toolchain on wine's path, so each .exe must run on its own. A runtime
# directory of the build's own too: where XDG_RUNTIME_DIR is unset, wine's
# Wayland driver (wine 10, Debian 13) writes an error about it to the
# program's standard error, and where it is set, it would reach the desktop.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env -u WINEPATH WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= WINEPREFIX=${CMAKE_BINARY_DIR}/wine
    XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/wine-runtime
    sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${wineserver} ${wine})
# What runs before and after a batch of runs: all of ctest's tests, or the
# run target's programs.
set(PROGRAM_RUNS_START ${CMAKE_CROSSCOMPILING_EMULATOR} --hold)
set(PROGRAM_RUNS_END ${CMAKE_CROSSCOMPILING_EMULATOR} --release)
