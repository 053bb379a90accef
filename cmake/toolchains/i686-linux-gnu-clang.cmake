# Linux on 32-bit x86 with clang++, which takes its C++ library, start files
# and linker from the g++ cross toolchain.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
require_tool(i686_gxx i686-linux-gnu-g++ g++-i686-linux-gnu)
require_tool(CMAKE_CXX_COMPILER clang++ clang)
require_tool(CMAKE_C_COMPILER clang clang)
set(CMAKE_CXX_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_C_COMPILER_TARGET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/i686-linux-gnu-common.cmake)
